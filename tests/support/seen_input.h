#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace virelo::test {

// A key or button event as a program on the desktop received it.
struct SeenInput {
  enum Kind { KeyPress, KeyRelease, ButtonPress, ButtonRelease };
  Kind kind;
  uint8_t detail;  // the keycode (X) or virtual key (Windows), or the button after the mapping
  int x, y;        // where the pointer was, on the screen
  uint32_t time;   // the system's input time in milliseconds
};

// "+k38" for a press of keycode 38, "-b1" for a release of button 1.
std::string Describe(const SeenInput& input);
std::vector<std::string> Describe(const std::vector<SeenInput>& inputs);

}  // namespace virelo::test
