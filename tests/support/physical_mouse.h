#pragma once

#include <string>

namespace virelo::test {

// Xvfb's own mouse, driven as if a person moved it: its events carry its own device, not XTEST's.
class PhysicalMouse {
 public:
  explicit PhysicalMouse(const std::string& display);
  ~PhysicalMouse();
  PhysicalMouse(const PhysicalMouse&) = delete;
  PhysicalMouse& operator=(const PhysicalMouse&) = delete;

  void Move(int dx, int dy);
  void Button(int button, bool press);

 private:
  struct Device;
  Device* device_;
};

}  // namespace virelo::test
