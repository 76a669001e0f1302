#pragma once

#include <optional>

#include "engine/platform/focus.h"
#include "engine/platform/screen.h"

namespace virelo {

// What showing the wheel reads of the desktop, asked of the display in one go.
struct DesktopSnapshot {
  std::optional<ScreenPoint> pointer;
  DesktopWindow foreground = 0;
  // The monitor that contains the pointer, or the primary one when none does.
  ScreenRect pointerMonitor;
  ScreenRect primaryMonitor;
};

DesktopSnapshot ReadDesktop();

}  // namespace virelo
