#pragma once

namespace virelo {

// The hub's share for the element labels: the show, page and hide commands always, numbers while
// the labels are shown, and the double and right click families. False for a code it leaves to
// the rest of the hub.
bool HandleElementCommand(int code);

}  // namespace virelo
