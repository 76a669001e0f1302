/*
 * Links the pointer watch to the wheel's tick. A motion only sets a flag and wakes the tick;
 * TakePointerMotion later reads the pointer's position and leaves the difference as a pending move
 * for WheelTick to add, so many motions between two ticks become one move.
 */
#include "engine/wheel/wheel_follow.h"

#include <algorithm>
#include <optional>

#include "engine/core/engine_state.h"
#include "engine/platform/pointer_watch.h"
#include "engine/platform/screen.h"
#include "engine/wheel/wheel_geometry.h"
#include "engine/wheel/wheel_hit.h"
#include "engine/wheel/wheel_sleep.h"

namespace virelo {

namespace {

void PointerMoved() {
  WheelView& view = Engine().wheelView;
  if (!view.visible || !view.followingPointer) return;
  view.pointerMoved = true;
  WakeWheelTick();
}

// The pointer in the wheel window's pixels, kept to the window.
std::optional<WheelPoint> PointerOverWheel() {
  const std::optional<ScreenPoint> pointer = PointerPosition();
  if (!pointer) return std::nullopt;
  const WheelView& view = Engine().wheelView;
  // Outside the window the nearest edge pixel is used: a pointer 50 px to its left gives x 0.
  return WheelPoint{std::clamp(pointer->x - view.windowLeft, 0, kWheelWidth - 1),
                    std::clamp(pointer->y - view.windowTop, 0, kWheelHeight - 1)};
}

}  // namespace

void StartFollowingPointer() {
  WheelView& view = Engine().wheelView;
  view.pointerMoved = false;
  if (const std::optional<WheelPoint> at = PointerOverWheel()) {
    view.cursorX = at->x;
    view.cursorY = at->y;
  }
  WatchPointerMotion(PointerMoved);
}

void StopFollowingPointer() {
  StopWatchingPointerMotion();
  Engine().wheelView.pointerMoved = false;
}

void TakePointerMotion() {
  WheelView& view = Engine().wheelView;
  if (!view.followingPointer || !view.pointerMoved) return;
  view.pointerMoved = false;
  const std::optional<WheelPoint> at = PointerOverWheel();
  if (!at) return;
  // Assigned, not added up: with the cursor at 100 and the pointer at 130 the move is 30, and
  // WheelTick's addition lands on 130.
  view.pendingDx = at->x - view.cursorX;
  view.pendingDy = at->y - view.cursorY;
}

void PlaceCursorAtPointer() {
  WheelView& view = Engine().wheelView;
  const std::optional<WheelPoint> at = PointerOverWheel();
  if (!at) return;
  view.cursorX = at->x;
  view.cursorY = at->y;
  // Without these two the click would go by the highlight of the last tick.
  view.hoverSegment = HitSegment(view.cursorX, view.cursorY);
  view.hoverArrow = HitArrow(view.cursorX, view.cursorY);
}

}  // namespace virelo
