#pragma once

#include <functional>

class QWidget;

namespace virelo {

// Runs refresh every periodMs while window (a top-level window or a page) is on screen and once
// each time it comes back; while it is hidden its timer, a child named "statusRefresh", rests, so
// a panel in the tray or a page out of view does not wake for nothing.
void refreshWhileShown(QWidget* window, int periodMs, std::function<void()> refresh);

}  // namespace virelo
