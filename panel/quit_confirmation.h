#pragma once

class QWidget;

namespace virelo {

// Asks whether the program is to end, with two buttons a person can press by their voice labels;
// true for "Zakończ".
bool confirmQuitting(QWidget* parent);

}  // namespace virelo
