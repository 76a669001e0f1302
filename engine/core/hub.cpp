/*
 * Turns the messages of the engine's loop into actions on the wheel, the grid, the labels, the
 * help and the cursor. HubHandleMessage sorts them by kind: command codes go on to
 * DispatchCommand, while wheel functions and voice commands are looked up by index and meet in
 * RunSpokenFunction. Messages that carry a pointer are dealt with before the check for a stopped
 * engine, the others after it.
 */
#include "engine/core/hub.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine_control.h"
#include "engine/core/engine_state.h"
#include "engine/core/engine_thread.h"
#include "engine/core/messages.h"
#include "engine/core/warning.h"
#include "engine/input/action_runner.h"
#include "engine/input/click_at_cursor.h"
#include "engine/platform/event_loop.h"
#include "engine/platform/windows.h"
#include "engine/pointing/element_labels.h"
#include "engine/pointing/screen_grid.h"
#include "engine/voice/help_overlay.h"
#include "engine/wheel/wheel_sleep.h"
#include "engine/wheel/wheel_view.h"

namespace virelo {

namespace {

constexpr int kLastNumber = 99;

// The number n of a code base + n, or 0 when the code is not one of that range.
int NumberOf(intptr_t code, int base) {
  // With a base of b, b + 7 gives 7 and b + 99 gives 99, while b itself and b + 100 give 0, which
  // the callers' if statements take as no match.
  return code > base && code <= base + kLastNumber ? static_cast<int>(code - base) : 0;
}

void DispatchCommand(intptr_t code) {
  EngineState& engine = Engine();
  WheelView& view = engine.wheelView;
  // Any other command puts the help away before it acts.
  if (code == CmdShowHelp) {
    ShowHelp();
    return;
  }
  HideHelp();
  switch (code) {
    case CmdShowWheel:
      if (!view.visible) ShowWheel();
      return;
    case CmdHideWheel:
      if (view.visible) {
        HideWheel();
        RestoreFocus();
      }
      return;
    case CmdNextWheel: PageWheel(+1); return;
    case CmdPreviousWheel: PageWheel(-1); return;
    case CmdShowGrid: ShowGrid(); return;
    case CmdHideGrid:
      // Only the grid: shown element labels stay, and so does their flag.
      if (engine.gridVisible) HideGrid();
      return;
    case CmdClick:
      if (view.visible) {
        // Posted rather than called, so the choice takes its turn behind messages already waiting
        // and runs through the same case as other wheel clicks.
        PostToMain(WM_OVERLAY_WHEEL_CLICK, 0, 0);
      } else {
        // The first argument is the button (0 for a plain click, 1 for a right click), the second
        // the number of clicks.
        ClickAtCursor(0, 1);
      }
      return;
    case CmdDoubleClick: ClickAtCursor(0, 2); return;
    case CmdRightClick: ClickAtCursor(1, 1); return;
    case CmdShowElements: StartElementScan(false); return;
    case CmdShowPageElements: StartElementScan(true); return;
    case CmdHideElements: HideElementLabels(); return;
  }
  // A bare number means two things: with labels shown it clicks that element, otherwise it narrows
  // the grid. The double-click and right-click ranges below go to elements alone.
  if (const int n = NumberOf(code, CmdNumberBase)) {
    if (engine.labelsVisible) {
      ClickElement(n, 0, 1);
    } else {
      NarrowGrid(n);
    }
  } else if (const int n = NumberOf(code, CmdDoubleClickElementBase)) {
    ClickElement(n, 0, 2);
  } else if (const int n = NumberOf(code, CmdRightClickElementBase)) {
    ClickElement(n, 1, 1);
  }
}

bool Indexes(intptr_t index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }

// A function started by voice: after the wheel is hidden it waits sendDelay, else 100 ms.
void RunSpokenFunction(const Action& function) {
  EngineState& engine = Engine();
  // Read before hiding, because both the focus to restore and the delay further down depend on how
  // things stood on entry.
  const bool wheelWasShown = engine.wheelView.visible;
  if (wheelWasShown) {
    HideWheel();
    RestoreFocus();
  }
  // A function without steps still puts the wheel away, but runs nothing.
  if (function.steps.empty()) return;
  RunAction(function, wheelWasShown ? static_cast<uint32_t>(engine.settings.sendDelay) : kVoiceRunDelayMs);
}

void RunWheelFunction(intptr_t wheel, intptr_t function) {
  const std::vector<Wheel>& wheels = Engine().wheels;
  // The wheel is checked first, since the second test already indexes with it. Wheels may have
  // been replaced by a shorter list after the message was posted, so a stale index is simply
  // dropped.
  if (!Indexes(wheel, wheels.size()) || !Indexes(function, wheels[wheel].actions.size())) return;
  RunSpokenFunction(wheels[wheel].actions[function]);
}

void RunVoiceCommand(intptr_t index) {
  const std::vector<Action>& commands = Engine().voiceCommands;
  if (Indexes(index, commands.size())) RunSpokenFunction(commands[index]);
}

}  // namespace

void HubHandleMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
  if (message == WM_OVERLAY_ELEMENTS) {
    // Owned from here on, whatever happens to it.
    TakeScanResult(std::unique_ptr<ScanResult>(reinterpret_cast<ScanResult*>(lParam)));
    return;
  }
  if (message == WM_OVERLAY_RUN_WORK) {
    // Handled even after a stop, because the message carries a heap object that RunPostedWork must
    // take over and free; the work itself checks for a stop.
    RunPostedWork(lParam);
    return;
  }
  // From here on the messages carry plain numbers, so dropping one leaks nothing.
  if (Engine().engineStopped) return;
  switch (message) {
    // The choose request belongs to the wheel window; every engine message shares one queue.
    case WM_OVERLAY_WHEEL_CLICK: ChooseAtCursor(); return;
    case WM_OVERLAY_COMMAND: DispatchCommand(wParam); return;
    case WM_OVERLAY_RUN_ACTION:
      HideHelp();
      RunWheelFunction(wParam, lParam);
      return;
    case WM_OVERLAY_RUN_VOICE_ACTION:
      HideHelp();
      RunVoiceCommand(wParam);
      return;
    case WM_OVERLAY_WARNING: ShowQueuedWarnings(); return;
    case WM_OVERLAY_WHEEL_WAKE: WakeWheelTick(); return;
  }
}

void HubHotkey() {
  // The key press does not come through HubHandleMessage, so it needs its own check for a stopped
  // engine.
  if (!Engine().engineStopped) ToggleWheel();
}

// Reads UTF-16 units, low byte first. An odd last byte is ignored: 5 bytes give 2 units. Another
// kind or fewer than 2 bytes gives no path, whereas data of zeros alone gives an empty one.
std::optional<std::u16string> HandedOverPath(uint64_t kind, std::string_view data) {
  if (kind != 1 || data.size() < 2) return std::nullopt;
  std::u16string path(data.size() / 2, u'\0');
  for (size_t i = 0; i < path.size(); ++i) {
    // The bytes 41 00 (hexadecimal) become 0x0041. Going through uint8_t keeps a byte of 0x80 or
    // more from being sign-extended and spoiling the other half of the unit.
    path[i] = static_cast<char16_t>(static_cast<uint8_t>(data[2 * i]) | static_cast<uint8_t>(data[2 * i + 1]) << 8);
  }
  while (!path.empty() && path.back() == u'\0') path.pop_back();
  return path;
}

}  // namespace virelo
