/*
 * Records key and button events through a focused, input-only window as large as the screen. The
 * constructor returns once the server has handled the window and focus requests, so input sent
 * afterwards can be seen. The reading methods all go through WaitFor, which appends to one growing
 * list; they return a reference to that list, so earlier events stay in it.
 */
#include "tests/support/input_recorder.h"

#include <poll.h>

#include <chrono>
#include <stdexcept>

namespace virelo::test {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

InputRecorder::InputRecorder(const std::string& display) : held_(ConnectToDisplay(display.c_str())) {
  if (!held_) throw std::runtime_error("cannot connect to " + display);
  connection_ = held_.get();
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  const xcb_window_t window = xcb_generate_id(connection_);
  // Values follow the order of the mask bits: override-redirect first, so no window manager steps
  // in when the window is mapped, then the events.
  const uint32_t values[] = {1, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS |
                                    XCB_EVENT_MASK_BUTTON_RELEASE};
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, screen->width_in_pixels,
                    screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                    XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  xcb_map_window(connection_, window);
  // Must follow the mapping, because the server refuses focus to a window that is not viewable.
  xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
  HoldReply(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

InputRecorder::~InputRecorder() = default;

const std::vector<SeenInput>& InputRecorder::WaitFor(size_t count, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (seen_.size() < count) {
    // Drains the queue before polling: events xcb has already read from the socket would not wake
    // poll. The result may therefore hold more than count events.
    while (const auto event = HoldReply(xcb_poll_for_event(connection_))) {
      // The top bit only marks events sent by another client.
      const uint8_t type = event->response_type & 0x7F;
      if (type >= XCB_KEY_PRESS && type <= XCB_BUTTON_RELEASE) {
        // Key and button events share one layout.
        const auto* e = reinterpret_cast<const xcb_button_press_event_t*>(event.get());
        // The four event types are consecutive, so a key press becomes kind 0 and a button release
        // kind 3.
        seen_.push_back({static_cast<SeenInput::Kind>(type - XCB_KEY_PRESS), e->detail, e->root_x, e->root_y, e->time});
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (seen_.size() >= count || left <= 0) break;
    pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left));
  }
  return seen_;
}

// No list reaches SIZE_MAX events, so only the time ends the wait.
const std::vector<SeenInput>& InputRecorder::ReadFor(int milliseconds) { return WaitFor(SIZE_MAX, milliseconds); }

const std::vector<SeenInput>& InputRecorder::ReadSoFar() {
  // The round trip brings in events the server sent before its reply; the zero timeout then drains
  // them without waiting.
  HoldReply(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  return WaitFor(SIZE_MAX, 0);
}

bool InputRecorder::KeyIsDown(xcb_keycode_t keycode) {
  const auto reply = HoldReply(xcb_query_keymap_reply(connection_, xcb_query_keymap(connection_), nullptr));
  // The keymap has one bit for each keycode: 38 is bit 6 of byte 4.
  return reply && (reply->keys[keycode / 8] & (1 << (keycode % 8))) != 0;
}

}  // namespace virelo::test
