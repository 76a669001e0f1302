/*
 * Finds which axes of a pointer report relative motion, by reducing the server's class list to
 * valuators and picking numbers 0 and 1 from them. An axis the device lacks stays false.
 */
#include "engine/platform/x11/pointer_motion_axes.h"

#include <vector>

namespace virelo {

MotionAxes RelativeMotionAxes(std::span<const PointerValuator> valuators) {
  MotionAxes axes;
  for (const PointerValuator& valuator : valuators) {
    if (valuator.number == 0) axes.x = valuator.relative;
    if (valuator.number == 1) axes.y = valuator.relative;
  }
  return axes;
}

MotionAxes RelativeMotionAxesOf(const xcb_input_xi_device_info_t* device) {
  std::vector<PointerValuator> valuators;
  for (auto it = xcb_input_xi_device_info_classes_iterator(device); it.rem > 0; xcb_input_device_class_next(&it)) {
    // The length counts four-byte units; an entry too short for a valuator is skipped before the
    // cast reads it.
    if (it.data->type != XCB_INPUT_DEVICE_CLASS_TYPE_VALUATOR || it.data->len * 4u < sizeof(xcb_input_valuator_class_t)) {
      continue;
    }
    const auto* valuator = reinterpret_cast<const xcb_input_valuator_class_t*>(it.data);
    valuators.push_back({valuator->number, valuator->mode == XCB_INPUT_VALUATOR_MODE_RELATIVE});
  }
  return RelativeMotionAxes(valuators);
}

}  // namespace virelo
