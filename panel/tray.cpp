/*
 * Puts the program's icon and menu in the system tray and brings the window back from there.
 */
#include "panel/tray.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

#include "engine/core/control_api.h"
#include "panel/product.h"

namespace virelo {

// showNormal also ends a minimised or maximised state; raise and activateWindow then ask for the
// top place and the focus.
void showWindowAgain(QWidget* window) {
  window->showNormal();
  window->raise();
  window->activateWindow();
}

QSystemTrayIcon* makeTrayIcon(QWidget* window, const std::function<void()>& quit) {
  auto* tray = new QSystemTrayIcon(QApplication::windowIcon(), window);
  tray->setToolTip(kProductName);
  // The tray icon does not take ownership of its context menu, so the window is its parent.
  auto* menu = new QMenu(window);
  menu->addAction(QCoreApplication::translate("Tray", "Pokaż koło"), [] { OverlayToggleWheel(); });
  menu->addAction(QCoreApplication::translate("Tray", "Pokaż okno"), window,
                  [window] { showWindowAgain(window); });
  menu->addSeparator();
  menu->addAction(QCoreApplication::translate("Tray", "Zakończ"), window, quit);
  tray->setContextMenu(menu);
  QObject::connect(tray, &QSystemTrayIcon::activated, window,
                   [window](QSystemTrayIcon::ActivationReason reason) {
                     // Other activations, such as a single click, do nothing here.
                     if (reason == QSystemTrayIcon::DoubleClick) showWindowAgain(window);
                   });
  tray->show();
  return tray;
}

}  // namespace virelo
