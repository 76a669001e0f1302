#pragma once

namespace virelo::test {

// Iterates the calling thread's GLib context for that long and returns how often it woke to
// dispatch something, its own deadline not counted.
int CountLoopWakeups(int milliseconds);

}  // namespace virelo::test
