// Which raw axes of a pointer move the virtual cursor, from what the server says of the device.
#include "engine/platform/x11/pointer_motion_axes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace virelo {
namespace {

constexpr bool kRelative = true, kAbsolute = false;

// Each axis is judged alone, by the valuator's number and mode and not by its place in the list:
// absolute 0 with relative 1 moves only y.
TEST(PointerMotionAxes, OnlyRelativeValuatorsZeroAndOneMove) {
  const struct {
    const char* device;
    std::vector<PointerValuator> valuators;
    bool x, y;
  } cases[] = {
      {"a mouse", {{0, kRelative}, {1, kRelative}, {2, kRelative}, {3, kRelative}}, true, true},
      {"a tablet or a virtual machine's pointer", {{0, kAbsolute}, {1, kAbsolute}, {2, kRelative}}, false, false},
      {"a touchscreen with pressure", {{0, kAbsolute}, {1, kAbsolute}, {4, kAbsolute}}, false, false},
      {"absolute across, relative down", {{0, kAbsolute}, {1, kRelative}}, false, true},
      {"only scroll valuators", {{2, kRelative}, {3, kRelative}}, false, false},
      {"no valuators", {}, false, false},
      {"the axes listed out of order", {{1, kRelative}, {0, kRelative}}, true, true},
  };
  for (const auto& c : cases) {
    const MotionAxes axes = RelativeMotionAxes(c.valuators);
    EXPECT_EQ(axes.x, c.x) << c.device;
    EXPECT_EQ(axes.y, c.y) << c.device;
  }
}

// A device entry as the server's device list holds it: the fixed part, the name padded to four
// bytes, then the classes one after the other.
class DeviceEntry {
 public:
  // Classes are laid out in the order of the Add calls, which lets a test put buttons before or
  // between the valuators.
  explicit DeviceEntry(const std::string& name) : name_(name) {}
  void AddValuator(uint16_t number, uint8_t mode) {
    xcb_input_valuator_class_t valuator{};
    valuator.type = XCB_INPUT_DEVICE_CLASS_TYPE_VALUATOR;
    // The protocol counts lengths in words of four bytes.
    valuator.len = sizeof valuator / 4;
    valuator.number = number;
    valuator.mode = mode;
    AddClass(&valuator, sizeof valuator);
  }
  void AddButtons() {
    // Two buttons: type, length in words, source, count, a mask word and two labels.
    const uint16_t buttons[10] = {XCB_INPUT_DEVICE_CLASS_TYPE_BUTTON, 5, 0, 2};
    AddClass(buttons, sizeof buttons);
  }
  // Builds the entry anew at each call. The pointer leads into bytes_, so it holds only until the
  // next call or the end of this object.
  const xcb_input_xi_device_info_t* Info() {
    bytes_.assign(sizeof(xcb_input_xi_device_info_t), 0);
    // Valid only until the inserts below, which may move the buffer; so the fields are filled
    // first and the return casts data() again.
    auto* info = reinterpret_cast<xcb_input_xi_device_info_t*>(bytes_.data());
    info->deviceid = 9;
    info->type = XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER;
    info->num_classes = classCount_;
    info->name_len = static_cast<uint16_t>(name_.size());
    bytes_.insert(bytes_.end(), name_.begin(), name_.end());
    // Rounds up to a multiple of four, while name_len keeps the unpadded size: a name of 23 bytes
    // gets one byte of padding.
    bytes_.resize((bytes_.size() + 3) / 4 * 4, 0);
    bytes_.insert(bytes_.end(), classes_.begin(), classes_.end());
    return reinterpret_cast<const xcb_input_xi_device_info_t*>(bytes_.data());
  }

 private:
  void AddClass(const void* data, size_t size) {
    const auto* from = static_cast<const uint8_t*>(data);
    classes_.insert(classes_.end(), from, from + size);
    ++classCount_;
  }
  std::string name_;
  std::vector<uint8_t> classes_;
  uint16_t classCount_ = 0;
  std::vector<uint8_t> bytes_;
};

TEST(PointerMotionAxes, TheModesAreReadFromTheValuatorClassesOfTheDeviceList) {
  DeviceEntry tablet("Wacom Intuos Pen stylus");
  // The buttons come first, so a reader has to step over a class of another type and size to reach
  // the valuators.
  tablet.AddButtons();
  tablet.AddValuator(0, XCB_INPUT_VALUATOR_MODE_ABSOLUTE);
  tablet.AddValuator(1, XCB_INPUT_VALUATOR_MODE_ABSOLUTE);
  // Relative, yet number 2, so it must turn on neither x nor y.
  tablet.AddValuator(2, XCB_INPUT_VALUATOR_MODE_RELATIVE);
  const MotionAxes tabletAxes = RelativeMotionAxesOf(tablet.Info());
  EXPECT_FALSE(tabletAxes.x);
  EXPECT_FALSE(tabletAxes.y);

  DeviceEntry mouse("Logitech USB Optical Mouse");
  mouse.AddValuator(0, XCB_INPUT_VALUATOR_MODE_RELATIVE);
  mouse.AddButtons();
  mouse.AddValuator(1, XCB_INPUT_VALUATOR_MODE_RELATIVE);
  const MotionAxes mouseAxes = RelativeMotionAxesOf(mouse.Info());
  EXPECT_TRUE(mouseAxes.x);
  EXPECT_TRUE(mouseAxes.y);
}

}  // namespace
}  // namespace virelo
