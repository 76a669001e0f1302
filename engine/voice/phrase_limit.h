#pragma once

#include <cstddef>
#include <vector>

#include "engine/config/model.h"

namespace virelo {

// The spoken phrases of the wheels and the global commands together may not pass this; a file
// that would take them past it is refused, so the vocabulary stays small enough to recognise and
// to match at once. The fixed phrases are not counted.
constexpr size_t kMaxSpokenPhrases = 10'000;

size_t SpokenPhrases(const std::vector<Wheel>& wheels);
size_t SpokenPhrases(const std::vector<Action>& commands);

// Wheels of a file about to be taken: false, with a warning naming the limit, when they and the
// global commands would pass it.
bool WheelsWithinPhraseLimit(const std::vector<Wheel>& wheels, const std::vector<Action>& commands);

// After the configuration was read again: what would pass the limit is refused with a warning and
// what was there before stays, voice.json first, then the wheels file; what is refused is left in
// previousWheels and previousCommands. False when the wheels read were refused.
bool KeepWithinPhraseLimit(std::vector<Wheel>& wheels, std::vector<Action>& commands, std::vector<Wheel>& previousWheels,
                           std::vector<Action>& previousCommands);

}  // namespace virelo
