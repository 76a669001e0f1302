/*
 * Drives one named X input device through XTest's device calls. The constructor opens a display
 * connection of its own and looks the device up by name, throwing when either is missing. Each
 * action ends in a round trip, so the server has processed it when the method returns.
 */
#include "tests/support/physical_mouse.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XTest.h>

#include <cstring>
#include <stdexcept>

namespace virelo::test {

// Defined here so that the header needs no Xlib includes.
struct PhysicalMouse::Device {
  Display* display = nullptr;
  XDevice* mouse = nullptr;
};

PhysicalMouse::PhysicalMouse(const std::string& display) : device_(new Device) {
  device_->display = XOpenDisplay(display.c_str());
  if (device_->display == nullptr) throw std::runtime_error("cannot open " + display);
  int count = 0;
  XDeviceInfo* devices = XListInputDevices(device_->display, &count);
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(devices[i].name, "Xvfb mouse") == 0) device_->mouse = XOpenDevice(device_->display, devices[i].id);
  }
  XFreeDeviceList(devices);
  if (device_->mouse == nullptr) throw std::runtime_error("the X server has no \"Xvfb mouse\"");
}

PhysicalMouse::~PhysicalMouse() {
  // The device goes first, as closing it needs the open display.
  if (device_->mouse) XCloseDevice(device_->display, device_->mouse);
  XCloseDisplay(device_->display);
  delete device_;
}

void PhysicalMouse::Move(int dx, int dy) {
  int axes[2] = {dx, dy};
  // True makes the axes offsets from the current position, so 5, 0 moves right by 5.
  XTestFakeDeviceMotionEvent(device_->display, device_->mouse, True, 0, axes, 2, 0);
  XSync(device_->display, False);
}

void PhysicalMouse::Button(int button, bool press) {
  XTestFakeDeviceButtonEvent(device_->display, device_->mouse, static_cast<unsigned>(button), press ? True : False,
                             nullptr, 0, 0);
  XSync(device_->display, False);
}

}  // namespace virelo::test
