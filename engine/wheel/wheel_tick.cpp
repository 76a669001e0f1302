/*
 * Advances the shown wheel by one step: moves the cursor, finds what lies under it and runs the
 * dwell that chooses a target by resting on it. Pending motion goes first, and the gaze steers
 * only when there is none. WheelTickCanChange judges from the same state whether a further tick
 * could matter.
 */
#include "engine/wheel/wheel_tick.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine_state.h"
#include "engine/core/status.h"
#include "engine/wheel/wheel_geometry.h"
#include "engine/wheel/wheel_hit.h"

namespace virelo {

namespace {

constexpr uint64_t kFreshGazeMs = 250;
constexpr uint64_t kMouseQuietMs = 700;
constexpr float kGazePull = 0.35f;

// Moves the cursor part of the way to the gaze point, when the gaze may steer now.
bool SteerByGaze(EngineState& state, uint64_t now) {
  WheelView& view = state.wheelView;
  // Motion by hand keeps the gaze from steering until more than 700 ms have passed.
  if (!GazePointFresh(now) || now - view.lastMouseMoveTick <= kMouseQuietMs) return false;
  // Gaze coordinates are ten-thousandths of the primary screen: 5000 on a 1920 px width is 960,
  // and with the window 666 px from the screen's left edge tx is 294.
  const float tx = static_cast<float>(view.primaryWidth) * (static_cast<float>(state.gazeX.load()) / 10000.0f) -
                   static_cast<float>(view.windowLeft - view.primaryLeft);
  const float ty = static_cast<float>(view.primaryHeight) * (static_cast<float>(state.gazeY.load()) / 10000.0f) -
                   static_cast<float>(view.windowTop - view.primaryTop);
  // A gap of 100 px moves the cursor 35. Truncation turns a gap of 2 px into no move, so the
  // cursor comes to rest near the gaze point instead of trembling.
  const int x = view.cursorX + static_cast<int>(std::trunc(kGazePull * (tx - static_cast<float>(view.cursorX))));
  const int y = view.cursorY + static_cast<int>(std::trunc(kGazePull * (ty - static_cast<float>(view.cursorY))));
  // Set before the early return, so a dwell can run while the gaze rests and the cursor stays put.
  view.gazeDriving = true;
  if (x == view.cursorX && y == view.cursorY) return false;
  view.cursorX = x;
  view.cursorY = y;
  return true;
}

// A dwell runs while the gaze or a followed pointer steers, on whatever the cursor is over.
bool DwellCanRun(const EngineState& state) {
  const WheelView& view = state.wheelView;
  return (view.gazeDriving || view.pointerDriving) && state.settings.gazeDwell >= 1;
}

}  // namespace

bool GazePointFresh(uint64_t now) {
  const EngineState& state = Engine();
  return state.settings.gazeEnabled && state.gazeStatus.load() == GazeActive &&
         now - state.lastGazeTick.load() < kFreshGazeMs;
}

bool WheelTickCanChange(uint64_t now) {
  const EngineState& state = Engine();
  const WheelView& view = state.wheelView;
  if (view.pendingDx != 0 || view.pendingDy != 0 || view.pointerMoved || GazePointFresh(now)) return true;
  const bool onTarget = HitSegment(view.cursorX, view.cursorY) >= 0 || HitArrow(view.cursorX, view.cursorY) >= 0;
  // A dwell advances with time alone, so a still cursor on a target keeps the tick awake.
  return DwellCanRun(state) && onTarget;
}

WheelTickResult WheelTick(uint64_t now) {
  EngineState& state = Engine();
  WheelView& view = state.wheelView;
  bool changed = false;
  if (view.pendingDx != 0 || view.pendingDy != 0) {
    view.cursorX += view.pendingDx;
    view.cursorY += view.pendingDy;
    view.pendingDx = view.pendingDy = 0;
    view.lastMouseMoveTick = now;
    view.gazeDriving = false;
    view.pointerDriving = view.followingPointer;
    changed = true;
  } else {
    changed = SteerByGaze(state, now);
  }
  view.cursorX = std::clamp(view.cursorX, 0, kWheelWidth - 1);
  view.cursorY = std::clamp(view.cursorY, 0, kWheelHeight - 1);

  const int segment = HitSegment(view.cursorX, view.cursorY);
  const int arrow = HitArrow(view.cursorX, view.cursorY);
  if (segment != view.hoverSegment || arrow != view.hoverArrow) {
    view.hoverSegment = segment;
    view.hoverArrow = arrow;
    changed = true;
  }

  // Arrows count as 100 and 101, so going from segment 0 to arrow 0 is a change of target and
  // restarts the dwell.
  const int target = segment >= 0 ? segment : (arrow >= 0 ? 100 + arrow : -1);
  const float oldProgress = view.dwellProgress;
  if (DwellCanRun(state) && target >= 0) {
    if (target != view.dwellTarget) {
      view.dwellTarget = target;
      view.dwellStartTick = now;
    }
    view.dwellProgress = static_cast<float>(now - view.dwellStartTick) / static_cast<float>(state.settings.gazeDwell);
    if (view.dwellProgress >= 1.0f) {
      // Cleared so that staying on the target starts a new dwell at the next tick instead of
      // choosing again at once.
      view.dwellTarget = -1;
      view.dwellProgress = 0;
      return WheelTickResult::Choose;
    }
    return view.dwellProgress != oldProgress || changed ? WheelTickResult::Redraw : WheelTickResult::Nothing;
  }
  view.dwellTarget = -1;
  view.dwellProgress = 0;
  // Progress dropped from above zero needs one more redraw, which takes the ring off the picture.
  return oldProgress != 0 || changed ? WheelTickResult::Redraw : WheelTickResult::Nothing;
}

}  // namespace virelo
