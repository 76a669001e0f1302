#pragma once

#include <cstdint>

namespace virelo {

// What a click thread owns.
struct ClickRequest {
  uint32_t button = 0;  // a MouseButton
  int count = 1;
};

// On the GUI thread: hides the screen grid when it is shown, then clicks count times at the pointer
// on a detached thread of its own, the first press 60 ms later. Nothing happens for a count below 1
// or without a thread.
void ClickAtCursor(uint32_t button, int count);

}  // namespace virelo
