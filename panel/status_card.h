#pragma once

#include <QString>

class QFrame;
class QLabel;

namespace virelo {

// A framed card with a caption above a value whose style role is valueRole; valueLabel, when
// given, receives the value's label so that its text can change later.
QFrame* makeStatusCard(const QString& title, const QString& value, const QString& valueRole,
                       QLabel** valueLabel = nullptr);

}  // namespace virelo
