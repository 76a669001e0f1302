#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

namespace virelo {

// The key of the current layout that a Windows virtual-key code names, if the keyboard has one.
std::optional<xcb_keycode_t> KeycodeOfVirtualKey(uint16_t virtualKey);

}  // namespace virelo
