#pragma once

#include <cstdint>

namespace virelo {

// A shown wheel that nothing can change lets its tick sleep, so the engine's thread stays idle;
// what can change it wakes the tick, which goes on at its 15 ms schedule.

// After a tick at time now: lets the tick sleep when no later tick could change anything.
void SleepWheelTickIfStill(uint64_t now);
// On the GUI thread, for motion or a change of the wheels or settings.
void WakeWheelTick();
// From any thread, after a gaze point has been stored.
void WakeWheelTickForGazePoint();

}  // namespace virelo
