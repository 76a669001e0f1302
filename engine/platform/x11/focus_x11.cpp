#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include "engine/platform/focus.h"
#include "engine/platform/x11/engine_windows_x11.h"
#include "engine/platform/x11/x_connection.h"

namespace virelo {

namespace {

// The window a root property names, or none.
xcb_window_t WindowProperty(xcb_window_t window, xcb_atom_t property) {
  xcb_connection_t* c = EngineConnection();
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
  xcb_window_t value = XCB_WINDOW_NONE;
  if (reply != nullptr && xcb_get_property_value_length(reply) >= 4) {
    std::memcpy(&value, xcb_get_property_value(reply), sizeof value);
  }
  std::free(reply);
  return value;
}

// A window manager that keeps _NET_ACTIVE_WINDOW announces itself through this check window.
bool WindowManagerRuns() {
  const xcb_window_t check = WindowProperty(EngineRoot(), InternAtom("_NET_SUPPORTING_WM_CHECK"));
  return check != XCB_WINDOW_NONE && DesktopWindowExists(check);
}

}  // namespace

DesktopWindow ForegroundWindow() {
  xcb_connection_t* c = EngineConnection();
  if (c == nullptr) return 0;
  if (WindowManagerRuns()) return WindowProperty(EngineRoot(), InternAtom("_NET_ACTIVE_WINDOW"));
  xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
  const xcb_window_t focus = reply != nullptr ? reply->focus : xcb_window_t{XCB_WINDOW_NONE};
  std::free(reply);
  // PointerRoot means "whatever is under the pointer", which is no window of its own.
  return focus == XCB_INPUT_FOCUS_POINTER_ROOT ? 0 : focus;
}

bool DesktopWindowExists(DesktopWindow window) {
  xcb_connection_t* c = EngineConnection();
  if (c == nullptr || window == 0) return false;
  xcb_get_window_attributes_reply_t* reply =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
  std::free(reply);
  return reply != nullptr;
}

void ActivateDesktopWindow(DesktopWindow window) {
  xcb_connection_t* c = EngineConnection();
  if (c == nullptr || window == 0) return;
  if (WindowManagerRuns()) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = InternAtom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2;  // from a pager-like tool: honoured without a user timestamp
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, EngineRoot(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
  } else {
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
  }
  xcb_flush(c);
}

void FocusEngineWindow(EngineWindow window) {
  xcb_connection_t* c = EngineConnection();
  const xcb_window_t id = EngineWindowId(window);
  if (c == nullptr || id == XCB_WINDOW_NONE) return;
  // The engine's windows bypass the window manager, so they take the X focus directly.
  xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
  xcb_flush(c);
}

}  // namespace virelo
