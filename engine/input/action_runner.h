#pragma once

#include <cstdint>

#include "engine/config/model.h"

namespace virelo {

// The initial delay of a function started by voice while the wheel is hidden, so that input
// arrives once the window with the focus is ready for it.
inline constexpr uint32_t kVoiceRunDelayMs = 100;

// What a run owns: its own copy of the function, so replacing or editing the wheels while it
// plays changes nothing.
struct ActionRun {
  Action action;
  uint32_t initialDelayMs = 0;
};

// Runs alive at once: a held key while another function plays is a real use, thousands of
// threads are not.
inline constexpr int kMaxLiveActionRuns = 16;

// Plays a copy of the function on a detached thread of its own and returns at once. Runs may
// overlap. False when the run does not take place: no thread, or kMaxLiveActionRuns alive
// already (then nothing is pressed and the user is warned once until a run starts again).
bool RunAction(const Action& action, uint32_t initialDelayMs);
// The runs started and not ended yet.
int LiveActionRuns();
// The run itself, on the calling thread: the initial delay, then the steps in order with the
// function's delay between them.
void PlayActionRun(const ActionRun& run);

}  // namespace virelo
