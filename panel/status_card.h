#pragma once

#include <QString>

class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace virelo {

// A framed card with a caption above a value whose style role is valueRole; valueLabel, when
// given, receives the value's label so that its text can change later.
QFrame* makeStatusCard(const QString& title, const QString& value, const QString& valueRole,
                       QLabel** valueLabel = nullptr);

// A label whose style role is role.
QLabel* makeRoleLabel(const QString& text, const char* role);

// A framed card around content.
QFrame* makeCard(QWidget* content);
// What a card holds: a widget whose vertical layout, without margins, is given in layout.
QWidget* makeCardContent(QVBoxLayout*& layout, int spacing);

}  // namespace virelo
