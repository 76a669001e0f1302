#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <iterator>
#include <mutex>
#include <optional>

#include "engine/platform/synthetic_input.h"
#include "engine/platform/x11/keycodes_x11.h"
#include "engine/platform/x11/x_context.h"

namespace virelo {

namespace {

// The open connection, or null when there is no display; called with the mutex held.
xcb_connection_t* Connected(InputConnectionState& input) {
  if (!input.connection) input.connection = ConnectToDisplay();
  if (!input.connection) return nullptr;
  // Nothing else reads this connection's events. Every client is told of keymap changes, which
  // make the copy of the keyboard mapping stale.
  while (const auto event = HoldReply(xcb_poll_for_event(input.connection.get()))) {
    if ((event->response_type & 0x7F) == XCB_MAPPING_NOTIFY) input.keyboard.reset();
  }
  return input.connection.get();
}

// Returns once the server has taken the event, as SendInput does: a server that sees a client
// hang up drops the requests it had not read yet, so a process ending right after would lose them.
void Fake(xcb_connection_t* c, uint8_t type, uint8_t detail) {
  xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  WaitForServer(c);
}

// Hardware order left, right, middle, fourth, fifth; X numbers the middle button 2.
constexpr uint8_t kXButtons[] = {1, 3, 2, 8, 9};

}  // namespace

// X keycodes already tell the keypad's keys from the others, so the extended flag adds nothing.
void SendSyntheticKey(uint16_t virtualKey, bool, bool down) {
  InputConnectionState& input = X().input;
  std::lock_guard lock(input.mutex);
  xcb_connection_t* c = Connected(input);
  if (c == nullptr) return;
  if (!input.keyboard) input.keyboard = ReadKeyboardMapping(c);
  if (const std::optional<xcb_keycode_t> keycode = KeycodeOfVirtualKey(*input.keyboard, virtualKey)) {
    Fake(c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, *keycode);
  }
}

void SendSyntheticButton(MouseButton button, bool down) {
  if (button >= std::size(kXButtons)) return;
  InputConnectionState& input = X().input;
  std::lock_guard lock(input.mutex);
  if (xcb_connection_t* c = Connected(input)) Fake(c, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, kXButtons[button]);
}

// XTest buttons pass through the pointer mapping, just as the hardware's do.
bool MouseButtonsSwapped() {
  InputConnectionState& input = X().input;
  std::lock_guard lock(input.mutex);
  xcb_connection_t* c = Connected(input);
  if (c == nullptr) return false;
  const auto reply = HoldReply(xcb_get_pointer_mapping_reply(c, xcb_get_pointer_mapping(c), nullptr));
  if (!reply) return false;
  const uint8_t* map = xcb_get_pointer_mapping_map(reply.get());
  return xcb_get_pointer_mapping_map_length(reply.get()) >= 3 && map[0] == 3 && map[2] == 1;
}

}  // namespace virelo
