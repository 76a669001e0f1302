#pragma once

#include <string>

namespace virelo::test {

// The pointer of the X server that Wine runs on, moved and clicked from outside Wine (xdotool):
// to Windows programs this is the hardware mouse, not injected input. Each call returns once
// the X server has the input, or false after a few seconds.
bool MoveXPointerBy(int dx, int dy);
bool ClickXPointer(int button);

}  // namespace virelo::test
