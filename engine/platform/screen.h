#pragma once

#include <optional>

namespace virelo {

struct ScreenPoint {
  int x = 0;
  int y = 0;
};

// Right and bottom are outside the rectangle.
struct ScreenRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const ScreenRect&) const = default;
};

std::optional<ScreenPoint> PointerPosition();
void MovePointerTo(ScreenPoint point);
// The full rectangle of the monitor that contains point, or of the primary monitor when none does.
ScreenRect MonitorRectAt(ScreenPoint point);
ScreenRect PrimaryMonitorRect();

}  // namespace virelo
