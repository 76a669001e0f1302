/*
 * Builds the steps and functions that the input tests play, and measures the time between events.
 */
#include "tests/input/input_fixture.h"

#include <utility>

#include "engine/config/key_names.h"

namespace virelo::test {

Step KeyStep(const std::u16string& key, StepKind kind, int value) { return Step{ParseKeyName(key), kind, value, {}}; }

Step OpenStep(const std::u16string& target) {
  Step step;
  step.kind = StepOpen;
  step.target = target;
  return step;
}

Action Function(std::vector<Step> steps, int delay) {
  Action action;
  action.name = u"Test";
  action.steps = std::move(steps);
  action.delay = delay;
  return action;
}

// Widened before subtracting, so an event that came earlier gives a negative gap: from 120 to 100
// is -20.
int64_t Gap(const SeenInput& from, const SeenInput& to) {
  return static_cast<int64_t>(to.time) - static_cast<int64_t>(from.time);
}

int64_t MsSince(std::chrono::steady_clock::time_point start) {
  // Cuts off fractions, so 199.9 ms counts as 199 and does not pass for 200.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace virelo::test
