#pragma once

#include <cstdint>
#include <functional>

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

// Runs body on a detached thread of its own, as one of the runs counted against
// kMaxLiveActionRuns (clicks at the pointer are runs too); false, with body not run and the user
// warned once until a run starts again, when they are all alive already or no thread can be had.
bool StartRun(std::function<void()> body);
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
