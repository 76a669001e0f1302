#pragma once

namespace virelo {

// Tells moved() of every motion of the pointer, whichever device or program moves it (synthetic
// input too), while watching; the position is read with PointerPosition.
void WatchPointerMotion(void (*moved)());
void StopWatchingPointerMotion();

}  // namespace virelo
