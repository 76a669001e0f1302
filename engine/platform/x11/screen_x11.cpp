/*
 * Answers where the monitors and the pointer are, and moves the pointer, all in root window
 * coordinates. Monitors are read in two steps, a question sent and an answer awaited, so a caller
 * can do other work between them. The rectangle lookups then work on the finished list without
 * asking the server again.
 */
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <vector>

#include "engine/platform/screen.h"
#include "engine/platform/x11/x_context.h"
#include "engine/platform/x11/x_questions.h"

namespace virelo {

namespace {

bool Contains(const ScreenRect& rect, ScreenPoint point) {
  // Right and bottom lie outside: with monitors spanning 0 to 1920 and 1920 to 3840, x = 1920
  // belongs to the second alone.
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

}  // namespace

MonitorQuestion AskMonitors() {
  XContext& x = X();
  MonitorQuestion question;
  // The 1 asks for active monitors only. Without a connection or monitor support the question
  // stays empty, and the answer falls back to the whole screen.
  if (x.connection && x.randrMonitors) question.monitors = xcb_randr_get_monitors(x.connection.get(), x.root, 1);
  return question;
}

// Answer each question once, since xcb hands out a reply a single time.
std::vector<Monitor> AnswerMonitors(const MonitorQuestion& question) {
  XContext& x = X();
  std::vector<Monitor> monitors;
  if (question.monitors) {
    if (const auto reply = HoldReply(xcb_randr_get_monitors_reply(x.connection.get(), *question.monitors, nullptr))) {
      for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
           xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t* m = it.data;
        monitors.push_back({{m->x, m->y, m->x + m->width, m->y + m->height}, m->primary != 0});
      }
    }
  }
  if (monitors.empty() && x.screen != nullptr) {
    monitors.push_back({{0, 0, x.screen->width_in_pixels, x.screen->height_in_pixels}, true});
  }
  // Callers get at least one entry, if only an empty rectangle when no screen is known.
  if (monitors.empty()) monitors.push_back({});
  return monitors;
}

// Without a flag (Xvfb sets none) the monitor at the origin is the primary one, which is where
// the desktop's primary screen begins.
ScreenRect PrimaryMonitor(const std::vector<Monitor>& monitors) {
  for (const Monitor& monitor : monitors) {
    if (monitor.primary) return monitor.rect;
  }
  for (const Monitor& monitor : monitors) {
    if (Contains(monitor.rect, {0, 0})) return monitor.rect;
  }
  return monitors.empty() ? ScreenRect{} : monitors.front().rect;
}

ScreenRect MonitorContaining(const std::vector<Monitor>& monitors, ScreenPoint point) {
  for (const Monitor& monitor : monitors) {
    if (Contains(monitor.rect, point)) return monitor.rect;
  }
  // A point in a gap between monitors, or beyond them all, gets the primary one.
  return PrimaryMonitor(monitors);
}

std::optional<ScreenPoint> PointerPosition() {
  XContext& x = X();
  xcb_connection_t* c = x.connection.get();
  if (c == nullptr) return std::nullopt;
  const auto reply = HoldReply(xcb_query_pointer_reply(c, xcb_query_pointer(c, x.root), nullptr));
  if (!reply) return std::nullopt;
  return ScreenPoint{reply->root_x, reply->root_y};
}

void MovePointerTo(ScreenPoint point) {
  XContext& x = X();
  xcb_connection_t* c = x.connection.get();
  if (c == nullptr) return;
  xcb_warp_pointer(c, XCB_NONE, x.root, 0, 0, 0, 0, static_cast<int16_t>(point.x), static_cast<int16_t>(point.y));
  // No reply is awaited here, so without the flush the request could linger in xcb's buffer.
  xcb_flush(c);
}

ScreenRect MonitorRectAt(ScreenPoint point) { return MonitorContaining(AnswerMonitors(AskMonitors()), point); }

ScreenRect PrimaryMonitorRect() { return PrimaryMonitor(AnswerMonitors(AskMonitors())); }

}  // namespace virelo
