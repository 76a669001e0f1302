#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace virelo {

// A connection's copy of the server's keycode-to-keysym table.
struct KeyboardMapping {
  xcb_keycode_t minKeycode = 0, maxKeycode = 0;
  int perKeycode = 0;
  std::vector<xcb_keysym_t> keysyms;
};

KeyboardMapping ReadKeyboardMapping(xcb_connection_t* connection);

// The key of that mapping that a Windows virtual-key code names, if the keyboard has one.
std::optional<xcb_keycode_t> KeycodeOfVirtualKey(const KeyboardMapping& mapping, uint16_t virtualKey);
// The same on the engine's connection, whose mapping is read again after each change.
std::optional<xcb_keycode_t> KeycodeOfVirtualKey(uint16_t virtualKey);

}  // namespace virelo
