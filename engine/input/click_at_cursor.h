#pragma once

#include <cstdint>

namespace virelo {

// What a click thread owns.
struct ClickRequest {
  uint32_t button = 0;  // a MouseButton
  int count = 1;
};

// On the GUI thread: hides the screen grid when it is shown, then clicks count times at the pointer
// on a run of its own (StartRun), the first press 60 ms later. Nothing happens for a count below 1,
// without a thread or past the cap on runs.
void ClickAtCursor(uint32_t button, int count);

}  // namespace virelo
