#pragma once

#include <QList>
#include <QString>

namespace virelo {

// A key the wheel's hotkey can be: its name in config.json and what the panel shows for it.
struct HotkeyChoice {
  QString name;
  QString label;
};

// The keys offered for the hotkey: F1-F24, Pause, Scroll Lock, Insert, the letters, the digits and
// the keypad's keys.
const QList<HotkeyChoice>& hotkeyChoices();
// What the panel shows for a toggle key name: the label of its choice (names match whatever
// their case), a single letter in capitals, any other name as it is.
QString hotkeyLabel(const QString& name);

}  // namespace virelo
