#pragma once

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <optional>
#include <vector>

#include "engine/platform/focus.h"
#include "engine/platform/screen.h"

namespace virelo {

// Questions to the server that are sent first and answered later, so that several share one
// round trip. Every question is answered exactly once.

struct ForegroundQuestion {
  xcb_get_property_cookie_t wmCheck;
  // Whether the check window seen last still exists, asked before knowing that it is still named.
  std::optional<xcb_get_window_attributes_cookie_t> assumedCheckExists;
  xcb_window_t assumedCheck = XCB_WINDOW_NONE;
  xcb_get_property_cookie_t activeWindow;
  xcb_get_input_focus_cookie_t focus;
};
ForegroundQuestion AskForeground();
DesktopWindow AnswerForeground(const ForegroundQuestion& question);

struct Monitor {
  ScreenRect rect;
  bool primary = false;
};
struct MonitorQuestion {
  std::optional<xcb_randr_get_monitors_cookie_t> monitors;
};
MonitorQuestion AskMonitors();
// Never empty: without monitor information the whole screen is one monitor.
std::vector<Monitor> AnswerMonitors(const MonitorQuestion& question);

// The monitor that contains point, or the primary one when none does.
ScreenRect MonitorContaining(const std::vector<Monitor>& monitors, ScreenPoint point);
// The flagged primary monitor; without a flag the one at the origin.
ScreenRect PrimaryMonitor(const std::vector<Monitor>& monitors);

}  // namespace virelo
