#pragma once

#include <cstdint>

namespace virelo {

// Messages posted to the engine's main window (and, for the choose request, its wheel window).
enum EngineMessage : uint32_t {
  WM_OVERLAY_WHEEL_CLICK = 0x8002,
  WM_OVERLAY_COMMAND = 0x8003,
  WM_OVERLAY_RUN_ACTION = 0x8004,
  WM_OVERLAY_ELEMENTS = 0x8005,
  WM_OVERLAY_RUN_VOICE_ACTION = 0x8007,
  // The engine's own: warnings queued by ShowWarningSoon are waiting.
  WM_OVERLAY_WARNING = 0x8020,
  // Work for the engine's thread from another one (RunOnEngineThread); lParam: the work, the
  // hub's from then on.
  WM_OVERLAY_RUN_WORK = 0x8021,
  // A gaze point came while the wheel's tick slept.
  WM_OVERLAY_WHEEL_WAKE = 0x8010,
};

enum OverlayCommand : int {
  CmdShowWheel = 1,
  CmdHideWheel = 2,
  CmdNextWheel = 3,
  CmdPreviousWheel = 4,
  CmdShowGrid = 5,
  CmdHideGrid = 6,
  CmdClick = 7,
  CmdDoubleClick = 8,
  CmdRightClick = 9,
  CmdShowElements = 10,
  CmdHideElements = 11,
  CmdShowPageElements = 12,
  CmdShowHelp = 13,
  CmdHideHelp = 14,
  CmdNumberBase = 100,
  CmdDoubleClickElementBase = 300,
  CmdRightClickElementBase = 500,
};

}  // namespace virelo
