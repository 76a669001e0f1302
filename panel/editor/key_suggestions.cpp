/*
 * Builds the list of key names in the order it is to be offered: digits and letters in keyboard
 * rows, then F1 to F12, then named keys and mouse buttons. Nothing is sorted here.
 */
#include "panel/editor/key_suggestions.h"

namespace virelo {

QStringList keyNameSuggestions() {
  QStringList names;
  // Each character becomes a one-letter name of its own.
  for (const QChar c : QStringLiteral("1234567890qwertyuiopasdfghjklzxcvbnm")) names << QString(c);
  for (int f = 1; f <= 12; ++f) names << QStringLiteral("F%1").arg(f);
  names << QStringList{"space",    "enter",  "esc",       "tab",        "backspace",  "shift",      "ctrl",
                       "alt",      "win",    "capslock",  "up",         "down",       "left",       "right",
                       "insert",   "delete", "home",      "end",        "pageup",     "pagedown",   "printscreen",
                       "volumeup", "volumedown", "volumemute", "playpause", "nexttrack", "prevtrack", "lmb",
                       "rmb",      "mmb",    "mb4",       "mb5"};
  return names;
}

}  // namespace virelo
