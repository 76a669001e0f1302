#pragma once

#include <xcb/xinput.h>

#include <cstdint>
#include <span>

namespace virelo {

// A valuator of an input device as the server describes it.
struct PointerValuator {
  uint16_t number = 0;
  bool relative = false;
};

// Which raw axes of a pointer move the virtual cursor: valuator 0 across and valuator 1 down,
// each only when it reports relative motion. A touchscreen, a pen tablet or a virtual machine's
// pointer reports where it is, not how far it moved, and moves it in neither direction.
struct MotionAxes {
  bool x = false;
  bool y = false;
};

MotionAxes RelativeMotionAxes(std::span<const PointerValuator> valuators);
// The same from a device's entry in the server's device list, read from its valuator classes.
MotionAxes RelativeMotionAxesOf(const xcb_input_xi_device_info_t* device);

}  // namespace virelo
