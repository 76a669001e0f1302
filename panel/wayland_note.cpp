/*
 * Shows a Wayland session's user a note about the X11 limits, and remembers in the user settings
 * that it was shown.
 */
#include "panel/wayland_note.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "panel/product.h"
#include "panel/user_settings.h"

namespace virelo {

void showWaylandNoteOnce(QWidget* mainWindow) {
  if (qEnvironmentVariable("XDG_SESSION_TYPE") != QStringLiteral("wayland")) return;
  const QString shown = QStringLiteral("waylandNoteShown");
  if (readUserSetting(kProductName, QStringLiteral("UI"), shown, false).toBool()) return;
  // Stored before the box appears, so the mark holds even if the program ends while the note is
  // still open.
  writeUserSetting(kProductName, QStringLiteral("UI"), shown, true);
  auto* note = new QMessageBox(
      QMessageBox::Information, kProductName,
      QCoreApplication::translate("Startup",
                                  "To jest sesja Wayland: skrót klawiszowy i zatrzymanie wskaźnika myszy działają "
                                  "tylko wtedy, gdy aktywne jest okno aplikacji X11."),
      QMessageBox::Ok, mainWindow);
  note->setAttribute(Qt::WA_DeleteOnClose);
  // Not modal and only shown, so startup goes on; closing the note deletes it.
  note->setModal(false);
  note->show();
}

}  // namespace virelo
