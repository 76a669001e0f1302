#pragma once

class QSystemTrayIcon;
class QWidget;

namespace virelo {

// The notification-area icon that keeps the program reachable while window is hidden; owned
// by window and already shown.
QSystemTrayIcon* makeTrayIcon(QWidget* window);
// Brings window back in its normal state, in front and active.
void showWindowAgain(QWidget* window);

}  // namespace virelo
