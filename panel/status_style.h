#pragma once

#include <QString>

class QLabel;

namespace virelo {

// Whether an engine status tells of a fault ("brak …", "błąd …", "nie wykryto …", a folder
// without a model) rather than of a working or starting part.
bool isFaultStatus(const QString& status);
// Shows text in label, in the theme's warning style when status is a fault and its "ok" style
// otherwise.
void showEngineStatus(QLabel* label, const QString& status, const QString& text);

}  // namespace virelo
