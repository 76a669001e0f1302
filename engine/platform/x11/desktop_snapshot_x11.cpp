/*
 * Reads the pointer, the foreground window and the monitors of the X desktop as one snapshot. All
 * three questions are asked before the first answer is taken, so that their waiting times overlap.
 */
#include "engine/platform/desktop_snapshot.h"

#include <xcb/xcb.h>

#include "engine/platform/x11/x_context.h"
#include "engine/platform/x11/x_questions.h"

namespace virelo {

DesktopSnapshot ReadDesktop() {
  XContext& x = X();
  xcb_connection_t* c = x.connection.get();
  DesktopSnapshot snapshot;
  if (c == nullptr) {
    // Without a connection both monitors come from an empty question, and the pointer stays unset.
    snapshot.pointerMonitor = snapshot.primaryMonitor = PrimaryMonitor(AnswerMonitors({}));
    return snapshot;
  }
  const xcb_query_pointer_cookie_t pointer = xcb_query_pointer(c, x.root);
  const ForegroundQuestion foreground = AskForeground();
  const MonitorQuestion monitors = AskMonitors();

  if (const auto reply = HoldReply(xcb_query_pointer_reply(c, pointer, nullptr))) {
    snapshot.pointer = ScreenPoint{reply->root_x, reply->root_y};
  }
  snapshot.foreground = AnswerForeground(foreground);
  const std::vector<Monitor> all = AnswerMonitors(monitors);
  // If the pointer query failed, a default point selects the monitor.
  snapshot.pointerMonitor = MonitorContaining(all, snapshot.pointer.value_or(ScreenPoint{}));
  snapshot.primaryMonitor = PrimaryMonitor(all);
  return snapshot;
}

}  // namespace virelo
