#include "panel/wayland_note.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QSettings>

#include "panel/product.h"

namespace virelo {

void showWaylandNoteOnce(QWidget* mainWindow) {
  if (qEnvironmentVariable("XDG_SESSION_TYPE") != QStringLiteral("wayland")) return;
  QSettings settings(kProductName, QStringLiteral("UI"));
  if (settings.value(QStringLiteral("waylandNoteShown"), false).toBool()) return;
  settings.setValue(QStringLiteral("waylandNoteShown"), true);
  auto* note = new QMessageBox(
      QMessageBox::Information, kProductName,
      QCoreApplication::translate("Startup",
                                  "To jest sesja Wayland: skrót klawiszowy i zatrzymanie wskaźnika myszy działają "
                                  "tylko wtedy, gdy aktywne jest okno aplikacji X11."),
      QMessageBox::Ok, mainWindow);
  note->setAttribute(Qt::WA_DeleteOnClose);
  note->setModal(false);
  note->show();
}

}  // namespace virelo
