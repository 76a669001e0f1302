#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/screen.h"

namespace virelo::test {

// One object of another program's accessibility tree, as a screen reader reads it.
struct AccessibleObject {
  std::string name;
  uint32_t role = 0;  // AtspiRole
  uint64_t states = 0;  // bit n for AtspiStateType n
  ScreenRect extents;
  bool Has(int state) const { return (states >> state & 1) != 0; }
};

// The objects of those roles in the windows of the program with that process id, in the order of
// its tree, read on the accessibility bus of this process's session bus with one blocking call
// per value (libatspi would deadlock on a program that sends events meanwhile). Showing objects
// only, and at most a few thousand of them; empty when the program is not on the bus.
std::vector<AccessibleObject> ShowingObjects(int processId, const std::vector<uint32_t>& roles);

}  // namespace virelo::test
