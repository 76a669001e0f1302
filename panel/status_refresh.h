#pragma once

#include <functional>

class QWidget;

namespace virelo {

// Runs refresh every periodMs while window is on screen and once each time it comes back; while
// it is hidden the timer (named "statusRefresh") rests, so a panel in the tray does not wake
// for nothing.
void refreshWhileShown(QWidget* window, int periodMs, std::function<void()> refresh);

}  // namespace virelo
