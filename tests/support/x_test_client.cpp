/*
 * Connects to an X server as a separate client, so that a test can inspect windows, inject input
 * and read events. Requests share one xcb connection, and a missing reply while inspecting leaves
 * defaults or an empty result instead of throwing. Where a caller relies on a request having taken
 * effect, a round trip to the server follows it. The event readers drain the same queue, so an
 * event taken by one is gone for the next. The pump functions at the end run GLib work in the
 * test's own process instead.
 */
#include "tests/support/x_test_client.h"

#include <glib.h>
#include <poll.h>
#include <xcb/shape.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "engine/platform/x11/x_holders.h"

namespace virelo::test {

namespace {

using Clock = std::chrono::steady_clock;

std::string TextProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
  // The length counts 4-byte units, so at most 4096 bytes come back. A property that is not set
  // gives a reply of length zero and thus an empty string.
  const auto reply = HoldReply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
  if (!reply) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     static_cast<size_t>(xcb_get_property_value_length(reply.get())));
}

}  // namespace

XTestClient::XTestClient(const std::string& display) : held_(ConnectToDisplay(display.c_str())) {
  if (!held_) throw std::runtime_error("cannot connect to " + display);
  connection_ = held_.get();
  // This is the root of the first screen, whatever screen number the display string names.
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

XTestClient::~XTestClient() = default;

// The server handles one client's requests in order, so the reply to this cheap query proves that
// the earlier ones were processed.
void XTestClient::WaitForServer() { HoldReply(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

std::vector<WindowFacts> XTestClient::WindowsOfClass(const std::string& className) {
  std::vector<WindowFacts> found;
  const auto tree = HoldReply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
  if (!tree) return found;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    const std::string classes = TextProperty(connection_, children[i], XCB_ATOM_WM_CLASS);
    const size_t split = classes.find('\0');
    // WM_CLASS holds the instance name, a null, the class name and a null. For "a\0Wheel\0" split
    // is 1, and the six characters from index 2 are compared with "Wheel\0". Including the
    // terminator keeps "Wheel" from matching "WheelBig".
    if (split == std::string::npos || classes.substr(split + 1, className.size() + 1) != className + '\0') continue;
    WindowFacts facts;
    facts.id = children[i];
    facts.title = TextProperty(connection_, children[i], XCB_ATOM_WM_NAME);
    const auto geometry =
        HoldReply(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, children[i]), nullptr));
    // A window can vanish between the tree query and this one; it is still listed, with the
    // default values for whatever could not be read.
    if (geometry) {
      facts.x = geometry->x;
      facts.y = geometry->y;
      facts.width = geometry->width;
      facts.height = geometry->height;
      facts.depth = geometry->depth;
    }
    const auto attributes = HoldReply(
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, children[i]), nullptr));
    if (attributes) {
      facts.windowClass = attributes->_class;
      facts.overrideRedirect = attributes->override_redirect;
      facts.mapped = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    const std::string hints = TextProperty(connection_, children[i], XCB_ATOM_WM_HINTS);
    // WM_HINTS starts with two 32-bit fields, the flags and the input hint. Flag bit 0 says
    // whether the input hint is set; without it acceptsFocus stays empty, which differs from
    // false.
    if (hints.size() >= 8) {
      uint32_t fields[2];
      std::memcpy(fields, hints.data(), sizeof fields);
      if (fields[0] & 1) facts.acceptsFocus = fields[1] != 0;
    }
    const auto shape = HoldReply(xcb_shape_get_rectangles_reply(
        connection_, xcb_shape_get_rectangles(connection_, children[i], XCB_SHAPE_SK_INPUT), nullptr));
    // Zero means that the window takes no pointer input, but it is also the default when the query
    // fails.
    if (shape) facts.inputShapeRectangles = static_cast<size_t>(shape->rectangles_len);
    found.push_back(facts);
  }
  return found;
}

xcb_keycode_t XTestClient::KeycodeOf(xcb_keysym_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  const auto mapping = HoldReply(xcb_get_keyboard_mapping_reply(
      connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, static_cast<uint8_t>(count)), nullptr));
  if (!mapping) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
  for (int key = 0; key < count; ++key) {
    // Each keycode owns a row of keysyms_per_keycode entries, and only the first, unshifted one is
    // compared. With min_keycode 8 and 7 entries per row, a match at index 315 is key 45, so
    // keycode 53. A result of 0 means not found, as X keycodes start at 8.
    if (syms[key * mapping->keysyms_per_keycode] == keysym) return static_cast<xcb_keycode_t>(setup->min_keycode + key);
  }
  return 0;
}

bool XTestClient::GrabKey(xcb_keycode_t keycode) {
  // The checked request yields an error object only on failure, so an empty holder means the grab
  // succeeded. Modifier mask 0 grabs the key only when pressed without modifiers.
  return !HoldReply(xcb_request_check(
      connection_, xcb_grab_key_checked(connection_, 1, root_, 0, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
}

bool XTestClient::KeyIsFree(xcb_keycode_t keycode) {
  // A key this client has grabbed itself also counts as free, and the ungrab below then drops that
  // grab.
  if (!GrabKey(keycode)) return false;
  xcb_ungrab_key(connection_, keycode, root_, 0);
  xcb_flush(connection_);
  return true;
}

void XTestClient::FakeKey(xcb_keycode_t keycode, bool press) {
  // Sends one half of a key stroke; the caller must send the release too, or the server keeps the
  // key down.
  xcb_test_fake_input(connection_, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE, 0,
                      0, 0);
  xcb_flush(connection_);
}

void XTestClient::FakeButton(uint8_t button, bool press) {
  xcb_test_fake_input(connection_, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE,
                      0, 0, 0);
  xcb_flush(connection_);
}

void XTestClient::MovePointer(int x, int y) {
  xcb_warp_pointer(connection_, XCB_NONE, root_, 0, 0, 0, 0, static_cast<int16_t>(x), static_cast<int16_t>(y));
  xcb_flush(connection_);
  WaitForServer();
}

xcb_window_t XTestClient::CreateRecordingWindow(int x, int y, int width, int height) {
  const xcb_window_t window = xcb_generate_id(connection_);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  // The values must follow the order of the mask bits: background, override-redirect, event mask.
  // Override-redirect keeps a window manager from moving the window or holding back its mapping.
  const uint32_t values[] = {screen->white_pixel, 1, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, static_cast<int16_t>(x), static_cast<int16_t>(y),
                    static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  xcb_map_window(connection_, window);
  xcb_flush(connection_);
  WaitForServer();
  return window;
}

void XTestClient::WatchMaps() {
  // This replaces the mask this client had on the root. It also brings creation, destruction and
  // configuration events, so visitors must check the event type.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
  WaitForServer();
}

void XTestClient::ReadEvents(int milliseconds, const std::function<void(const xcb_generic_event_t*)>& visit) {
  const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
  // The queue is emptied before poll, because events xcb has already read from the socket would
  // not wake it. After poll, the loop looks at both the queue and the remaining time again.
  while (true) {
    while (const auto event = HoldReply(xcb_poll_for_event(connection_))) visit(event.get());
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return;
    pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left));
  }
}

bool XTestClient::ReadEventsUntil(const std::function<bool(const xcb_generic_event_t*)>& found, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    while (const auto event = HoldReply(xcb_poll_for_event(connection_))) {
      // Events before the accepted one are discarded, while later ones stay queued for the next
      // reader.
      if (found(event.get())) return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left));
  }
}

void XTestClient::ReadEventsSoFar(const std::function<void(const xcb_generic_event_t*)>& visit) {
  // Events sent before the reply arrive ahead of it, so after this round trip they are in xcb's
  // queue.
  WaitForServer();
  while (const auto event = HoldReply(xcb_poll_for_event(connection_))) visit(event.get());
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (Clock::now() >= end) return false;
    // The iteration does not block, and the sleep comes only when nothing was dispatched, so
    // pending GLib work is not slowed down.
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void PumpFor(int milliseconds) {
  PumpUntil([] { return false; }, milliseconds);
}

}  // namespace virelo::test
