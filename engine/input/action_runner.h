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

// Plays a copy of the function on a detached thread of its own and returns at once. Runs may
// overlap. Without a thread the run does not take place.
void RunAction(const Action& action, uint32_t initialDelayMs);
// The run itself, on the calling thread: the initial delay, then the steps in order with the
// function's delay between them.
void PlayActionRun(const ActionRun& run);

}  // namespace virelo
