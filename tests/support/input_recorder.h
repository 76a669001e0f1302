#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/x11/x_holders.h"
#include "tests/support/seen_input.h"

namespace virelo::test {

// Another program on the desktop, as synthetic input reaches it: a window of its own covers the
// screen and holds the focus, and every key and button event it receives is kept in order.
class InputRecorder {
 public:
  explicit InputRecorder(const std::string& display);
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  // What was seen so far, once that is at least count events or timeoutMs has passed.
  const std::vector<SeenInput>& WaitFor(size_t count, int timeoutMs = 5000);
  // Reads for that long, for input that must not come.
  const std::vector<SeenInput>& ReadFor(int milliseconds);
  // Everything the server has delivered by now: input sent before this call and waited for by
  // its sender is in.
  const std::vector<SeenInput>& ReadSoFar();
  bool KeyIsDown(xcb_keycode_t keycode);

 private:
  XConnection held_;
  xcb_connection_t* connection_;
  std::vector<SeenInput> seen_;
};

}  // namespace virelo::test
