/*
 * Reads and sets the pointer position and finds the rectangle of the monitor around a point, with
 * failed lookups answered by an empty value.
 */
#include "engine/platform/screen.h"

#include <windows.h>

namespace virelo {

namespace {

ScreenRect RectOf(HMONITOR monitor) {
  // GetMonitorInfoW fails unless cbSize, the first member, already holds the structure's size.
  MONITORINFO info{sizeof info};
  if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) return {};
  return {info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom};
}

}  // namespace

std::optional<ScreenPoint> PointerPosition() {
  POINT point;
  if (!GetCursorPos(&point)) return std::nullopt;
  return ScreenPoint{point.x, point.y};
}

void MovePointerTo(ScreenPoint point) { SetCursorPos(point.x, point.y); }

ScreenRect MonitorRectAt(ScreenPoint point) {
  // A point outside the desktop yields the primary monitor's rectangle.
  return RectOf(MonitorFromPoint(POINT{point.x, point.y}, MONITOR_DEFAULTTOPRIMARY));
}

ScreenRect PrimaryMonitorRect() { return RectOf(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)); }

}  // namespace virelo
