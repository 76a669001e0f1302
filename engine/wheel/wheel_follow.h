#pragma once

namespace virelo {

// The wheel that follows the real pointer: the pointer is left free, and the virtual cursor is
// where the pointer is over the wheel window, whatever moves it.

// While the wheel is shown in that mode: every motion of the pointer is noted for the next tick.
void StartFollowingPointer();
void StopFollowingPointer();
// Before a tick: the motion the pointer made since the last one becomes the cursor's motion.
void TakePointerMotion();
// Puts the cursor where the pointer is now, with the highlight, for a click there.
void PlaceCursorAtPointer();

}  // namespace virelo
