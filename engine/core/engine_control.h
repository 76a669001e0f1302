#pragma once

#include <string>
#include <vector>

#include "engine/config/model.h"

namespace virelo {

inline constexpr int kGazeStopWaitMs = 1500;
inline constexpr int kVoiceStopWaitMs = 2000;

bool EngineInit();
// A warm-up still to come after the start is left out (the wheel shown has drawn itself, and the
// first grid is drawn when it is asked for), so that a still wheel keeps the engine asleep.
void LeaveOutWarmUp();
void StartGazeThread();
void StartVoiceThread();
// Takes the wheels that have functions in place of the current ones; false, changing nothing,
// when none has.
bool TakeWheels(std::vector<Wheel> loaded);

}  // namespace virelo
