#include "panel/status_style.h"

#include <QLabel>
#include <QStyle>

namespace virelo {

bool isFaultStatus(const QString& status) {
  for (const char* start : {"brak ", "błąd", "nie ", "katalog "}) {
    if (status.startsWith(QString::fromUtf8(start))) return true;
  }
  return false;
}

void showEngineStatus(QLabel* label, const QString& status, const QString& text) {
  label->setText(text);
  const QString role = isFaultStatus(status) ? QStringLiteral("warning") : QStringLiteral("ok");
  if (label->property("role").toString() == role) return;
  label->setProperty("role", role);
  // A style sheet reads properties when it polishes a widget, so a changed one needs a new polish.
  label->style()->unpolish(label);
  label->style()->polish(label);
}

}  // namespace virelo
