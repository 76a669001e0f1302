/*
 * Pauses the wheel's timer while no tick could change anything and resumes it on demand. A thread
 * that stores gaze points never touches the timer: it sees the atomic flag and posts a message
 * instead.
 */
#include "engine/wheel/wheel_sleep.h"

#include "engine/core/engine_state.h"
#include "engine/core/messages.h"
#include "engine/core/tick_count.h"
#include "engine/platform/event_loop.h"
#include "engine/wheel/wheel_tick.h"

namespace virelo {

void SleepWheelTickIfStill(uint64_t now) {
  WheelView& view = Engine().wheelView;
  if (view.timer == 0 || view.tickAsleep || WheelTickCanChange(now)) return;
  PauseTimer(view.timer);
  view.tickAsleep = true;
  view.wakeOnGazePoint.store(true);
  // A gaze point stored before the flag was set has not asked for a wake-up.
  if (GazePointFresh(TickCount())) WakeWheelTick();
}

void WakeWheelTick() {
  WheelView& view = Engine().wheelView;
  view.wakeOnGazePoint.store(false);
  if (view.timer == 0 || !view.tickAsleep) return;
  view.tickAsleep = false;
  ResumeTimer(view.timer);
}

void WakeWheelTickForGazePoint() {
  // The exchange lets one point post the wake-up; later ones post nothing until the flag is set
  // again.
  if (Engine().wheelView.wakeOnGazePoint.exchange(false)) PostToMain(WM_OVERLAY_WHEEL_WAKE, 0, 0);
}

}  // namespace virelo
