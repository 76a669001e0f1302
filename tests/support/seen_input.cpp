/*
 * Turns received input events into short strings, keeping their order, so that a whole sequence
 * can be compared as text.
 */
#include "tests/support/seen_input.h"

namespace virelo::test {

std::string Describe(const SeenInput& input) {
  const bool press = input.kind == SeenInput::KeyPress || input.kind == SeenInput::ButtonPress;
  const bool key = input.kind == SeenInput::KeyPress || input.kind == SeenInput::KeyRelease;
  // Pointer position and time leave no trace in it.
  return std::string(press ? "+" : "-") + (key ? "k" : "b") + std::to_string(input.detail);
}

std::vector<std::string> Describe(const std::vector<SeenInput>& inputs) {
  std::vector<std::string> lines;
  for (const SeenInput& input : inputs) lines.push_back(Describe(input));
  return lines;
}

}  // namespace virelo::test
