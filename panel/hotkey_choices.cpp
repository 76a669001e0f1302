/*
 * Builds the table of keys once and looks labels up in it, so that the list to pick from and the
 * text shown for a stored key agree. Callers receive the keys in the order they are appended here.
 */
#include "panel/hotkey_choices.h"

namespace virelo {

const QList<HotkeyChoice>& hotkeyChoices() {
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid.
  static const QList<HotkeyChoice> choices = [] {
    QList<HotkeyChoice> list;
    for (int n = 1; n <= 24; ++n) list.append({QStringLiteral("F%1").arg(n), QStringLiteral("F%1").arg(n)});
    list.append({QStringLiteral("pause"), QStringLiteral("Pause")});
    list.append({QStringLiteral("scrolllock"), QStringLiteral("ScrLk")});
    list.append({QStringLiteral("insert"), QStringLiteral("Insert")});
    for (char c = 'a'; c <= 'z'; ++c) list.append({QString(QChar(c)), QString(QChar(c)).toUpper()});
    for (char c = '0'; c <= '9'; ++c) list.append({QString(QChar(c)), QString(QChar(c))});
    for (char c = '0'; c <= '9'; ++c) list.append({QStringLiteral("num") + QChar(c), QStringLiteral("Num") + QChar(c)});
    for (const char* sign : {"/", "*", "-", "+", "."}) {
      list.append({QStringLiteral("num") + QLatin1String(sign), QStringLiteral("Num") + QLatin1String(sign)});
    }
    return list;
  }();
  return choices;
}

QString hotkeyLabel(const QString& name) {
  const QString trimmed = name.trimmed();
  for (const HotkeyChoice& choice : hotkeyChoices()) {
    // " scrolllock " gives "ScrLk" and "f5" gives "F5".
    if (choice.name.compare(trimmed, Qt::CaseInsensitive) == 0) return choice.label;
  }
  return trimmed.size() == 1 ? trimmed.toUpper() : trimmed;
}

}  // namespace virelo
