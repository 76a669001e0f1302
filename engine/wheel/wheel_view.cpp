/*
 * Shows and hides the wheel and turns pointer input into ticks, paging and choices. ShowWheel
 * fills the shared WheelView from one desktop snapshot and the settings, then connects input and
 * starts the timer; HideWheel undoes this. Motion is only gathered, and the timer applies it
 * through WheelTick. Clicks and a tick's Choose result both post a request instead of choosing on
 * the spot. RestoreFocus is a step of its own, called after HideWheel.
 */
#include "engine/wheel/wheel_view.h"

#include "engine/core/engine_control.h"
#include "engine/core/engine_state.h"
#include "engine/core/messages.h"
#include "engine/core/tick_count.h"
#include "engine/input/action_runner.h"
#include "engine/platform/desktop_snapshot.h"
#include "engine/platform/event_loop.h"
#include "engine/platform/focus.h"
#include "engine/platform/pointer_hold.h"
#include "engine/platform/screen.h"
#include "engine/platform/windows.h"
#include "engine/wheel/wheel_follow.h"
#include "engine/wheel/wheel_geometry.h"
#include "engine/wheel/wheel_hit.h"
#include "engine/wheel/wheel_sleep.h"
#include "engine/wheel/wheel_tick.h"

namespace virelo {

namespace {

constexpr int kTickMs = 15;

// Posted, not called: a choice can stop the timer and release the pointers, which must not happen
// inside their own callbacks.
void RequestChoice() { PostToMain(WM_OVERLAY_WHEEL_CLICK, 0, 0); }

void AddPhysicalMotion(int dx, int dy) {
  WheelView& view = Engine().wheelView;
  if (!view.visible) return;
  // Motions add up between ticks: 3 and then 4 leave 7 for the next tick. Without the wake below,
  // a sleeping timer would leave them unapplied.
  view.pendingDx += dx;
  view.pendingDy += dy;
  WakeWheelTick();
}

void PhysicalLeftPress() {
  if (Engine().wheelView.visible) RequestChoice();
}

void WheelWindowLeftPress(EngineWindow window) {
  WheelView& view = Engine().wheelView;
  if (window != EngineWindow::Wheel || !view.visible) return;
  // A click with the free pointer chooses where it clicked, though the tick has not caught up.
  if (view.followingPointer) PlaceCursorAtPointer();
  RequestChoice();
}

void OnWheelTimer() {
  if (!Engine().wheelView.visible) return;
  const uint64_t now = TickCount();
  // Taken before the tick so that fresh pointer motion counts in it. The sleep check comes last,
  // since the tick may start or end what keeps the timer needed.
  TakePointerMotion();
  switch (WheelTick(now)) {
    case WheelTickResult::Redraw: DrawWheel(); break;
    case WheelTickResult::Choose: RequestChoice(); break;
    case WheelTickResult::Nothing: break;
  }
  SleepWheelTickIfStill(now);
}

}  // namespace

void ShowWheel() {
  LeaveOutWarmUp();
  EngineState& state = Engine();
  WheelView& view = state.wheelView;
  // Read before the wheel window is shown or focused; afterwards the foreground window could be
  // the wheel itself.
  const DesktopSnapshot desktop = ReadDesktop();
  const ScreenPoint pointer = desktop.pointer.value_or(ScreenPoint{});
  view.savedPointer = {pointer.x, pointer.y};
  view.savedForeground = desktop.foreground;
  view.restorePending = true;

  const ScreenRect& monitor = desktop.pointerMonitor;
  // Adding both edges keeps this right for a monitor that does not start at 0: edges 1920 and 3840
  // with a wheel 600 wide give (5760 - 600) / 2 = 2580.
  view.windowLeft = (monitor.left + monitor.right - kWheelWidth) / 2;
  view.windowTop = (monitor.top + monitor.bottom - kWheelHeight) / 2;
  const ScreenRect& primary = desktop.primaryMonitor;
  view.primaryLeft = primary.left;
  view.primaryTop = primary.top;
  view.primaryWidth = primary.right - primary.left;
  view.primaryHeight = primary.bottom - primary.top;
  MoveEngineWindow(EngineWindow::Wheel, view.windowLeft, view.windowTop, kWheelWidth, kWheelHeight);

  // None is -1, because 0 is already a real segment and the left arrow.
  view.hoverSegment = -1;
  view.hoverArrow = -1;
  view.lastMouseMoveTick = 0;
  view.gazeDriving = false;
  view.pointerDriving = false;
  view.dwellProgress = 0;
  // Motion left from an earlier showing would otherwise move the cursor on the first tick.
  view.pendingDx = view.pendingDy = 0;
  view.dwellTarget = -1;
  view.cursorX = static_cast<int>(kWheelCentre.x);
  view.cursorY = static_cast<int>(kWheelCentre.y);
  view.followingPointer = state.settings.wheelFollowsPointer;
  if (view.followingPointer) StartFollowingPointer();

  // Drawn before it is shown, so the window does not appear with its old picture.
  DrawWheel();
  ShowEngineWindow(EngineWindow::Wheel);
  view.visible = true;
  if (state.settings.takeFocus && view.savedForeground != 0) FocusEngineWindow(EngineWindow::Wheel);

  OnEngineWindowLeftPress(WheelWindowLeftPress);
  if (!view.followingPointer) HoldPhysicalPointers({AddPhysicalMotion, PhysicalLeftPress});
  // Calling ShowWheel while the wheel is up keeps the running timer instead of starting a second
  // one.
  if (view.timer == 0) view.timer = StartTimer(kTickMs, OnWheelTimer);
  view.tickAsleep = false;
}

void HideWheel() {
  WheelView& view = Engine().wheelView;
  StopTimer(view.timer);
  view.timer = 0;
  view.tickAsleep = false;
  // Cleared with the timer, so that a gaze point from the other thread does not ask for ticks once
  // the wheel is gone.
  view.wakeOnGazePoint.store(false);
  ReleasePhysicalPointers();
  StopFollowingPointer();
  HideEngineWindow(EngineWindow::Wheel);
  view.visible = false;
  view.hoverSegment = -1;
  view.gazeDriving = false;
  view.pointerDriving = false;
  view.dwellTarget = -1;
  view.dwellProgress = 0;
}

void RestoreFocus() {
  WheelView& view = Engine().wheelView;
  if (!view.restorePending) return;
  // Cleared first, so a second call for the same showing does not pull the pointer back again.
  view.restorePending = false;
  MovePointerTo({view.savedPointer.x, view.savedPointer.y});
  const DesktopWindow saved = view.savedForeground;
  // The saved window may have closed meanwhile, or may already be in front.
  if (saved != 0 && DesktopWindowExists(saved) && ForegroundWindow() != saved) ActivateDesktopWindow(saved);
}

void ToggleWheel() {
  if (!Engine().wheelView.visible) {
    ShowWheel();
  } else {
    HideWheel();
    RestoreFocus();
  }
}

void PageWheel(int delta) {
  EngineState& state = Engine();
  WheelView& view = state.wheelView;
  const int count = static_cast<int>(state.wheels.size());
  if (!view.visible || count < 2) return;
  // Adding count keeps a step back from going negative: with 3 wheels, from 0 by -1 gives (0 - 1 +
  // 3) % 3 = 2. This holds for a delta no lower than -count.
  view.currentWheel = (view.currentWheel + delta + count) % count;
  view.hoverSegment = HitSegment(view.cursorX, view.cursorY);
  DrawWheel();
}

void ChooseAtCursor() {
  EngineState& state = Engine();
  WheelView& view = state.wheelView;
  if (!view.visible) return;
  // Arrows are tried before segments, and paging leaves the wheel open.
  const int arrow = HitArrow(view.cursorX, view.cursorY);
  if (arrow >= 0) {
    PageWheel(arrow == 1 ? 1 : -1);
    return;
  }
  const int segment = HitSegment(view.cursorX, view.cursorY);
  if (segment < 0) return;
  // A copy taken while the wheel is still shown. The steps run only after the earlier focus is
  // restored; an action without steps just closes the wheel.
  const Action chosen = state.wheels[view.currentWheel].actions[segment];
  HideWheel();
  RestoreFocus();
  if (!chosen.steps.empty()) RunAction(chosen, static_cast<uint32_t>(state.settings.sendDelay));
}

}  // namespace virelo
