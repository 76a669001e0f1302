#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

#include "engine/platform/screen.h"
#include "engine/platform/x11/x_connection.h"

namespace virelo {

namespace {

struct Monitor {
  ScreenRect rect;
  bool primary;
};

// The server answers monitor requests only to clients that announced RandR 1.5.
bool MonitorsAvailable(xcb_connection_t* c) {
  static xcb_connection_t* announcedOn = nullptr;
  static bool available = false;
  if (announcedOn == c) return available;
  announcedOn = c;
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
  if (randr == nullptr || !randr->present) return available = false;
  xcb_randr_query_version_reply_t* version =
      xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr);
  available = version != nullptr && (version->major_version > 1 || version->minor_version >= 5);
  std::free(version);
  return available;
}

std::vector<Monitor> Monitors() {
  std::vector<Monitor> monitors;
  xcb_connection_t* c = EngineConnection();
  if (c == nullptr) return monitors;
  if (MonitorsAvailable(c)) {
    if (xcb_randr_get_monitors_reply_t* reply =
            xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, EngineRoot(), 1), nullptr)) {
      for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem > 0; xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t* m = it.data;
        monitors.push_back({{m->x, m->y, m->x + m->width, m->y + m->height}, m->primary != 0});
      }
      std::free(reply);
    }
  }
  if (monitors.empty()) {
    const xcb_screen_t* screen = EngineScreen();
    monitors.push_back({{0, 0, screen->width_in_pixels, screen->height_in_pixels}, true});
  }
  return monitors;
}

bool Contains(const ScreenRect& rect, ScreenPoint point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// The flagged primary monitor; without a flag (Xvfb sets none) the one at the origin, which
// is where the desktop's primary screen begins.
ScreenRect Primary(const std::vector<Monitor>& monitors) {
  for (const Monitor& monitor : monitors) {
    if (monitor.primary) return monitor.rect;
  }
  for (const Monitor& monitor : monitors) {
    if (Contains(monitor.rect, {0, 0})) return monitor.rect;
  }
  return monitors.empty() ? ScreenRect{} : monitors.front().rect;
}

}  // namespace

std::optional<ScreenPoint> PointerPosition() {
  xcb_connection_t* c = EngineConnection();
  if (c == nullptr) return std::nullopt;
  xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, EngineRoot()), nullptr);
  if (reply == nullptr) return std::nullopt;
  const ScreenPoint point{reply->root_x, reply->root_y};
  std::free(reply);
  return point;
}

void MovePointerTo(ScreenPoint point) {
  xcb_connection_t* c = EngineConnection();
  if (c == nullptr) return;
  xcb_warp_pointer(c, XCB_NONE, EngineRoot(), 0, 0, 0, 0, static_cast<int16_t>(point.x), static_cast<int16_t>(point.y));
  xcb_flush(c);
}

ScreenRect MonitorRectAt(ScreenPoint point) {
  const std::vector<Monitor> monitors = Monitors();
  for (const Monitor& monitor : monitors) {
    if (Contains(monitor.rect, point)) return monitor.rect;
  }
  return Primary(monitors);
}

ScreenRect PrimaryMonitorRect() { return Primary(Monitors()); }

}  // namespace virelo
