#pragma once

#include <functional>

class QSystemTrayIcon;
class QWidget;

namespace virelo {

// The notification-area icon that keeps the program reachable while window is hidden; owned
// by window and already shown. Its "Zakończ" calls quit.
QSystemTrayIcon* makeTrayIcon(QWidget* window, const std::function<void()>& quit);
// Brings window back in its normal state, in front and active.
void showWindowAgain(QWidget* window);

}  // namespace virelo
