#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/config/model.h"
#ifdef _WIN32
#include "tests/windows/desktop_test.h"
#else
#include "tests/support/engine_fixture.h"
#include "tests/support/input_recorder.h"
#endif

namespace virelo::test {

// The engine's input as a program on the same desktop receives it.
class InputTest : public EngineTest {
 protected:
  // "+k<keycode of keysym>", as the recorder describes a press of that key.
  std::string Key(char sign, uint32_t keysym) { return sign + std::string("k") + std::to_string(client_.KeycodeOf(keysym)); }
  static std::string Button(char sign, int button) { return sign + std::string("b") + std::to_string(button); }
#ifndef _WIN32
  // Makes the right button the primary one, as a left-handed user does.
  void SwapButtons();
#endif
  // A recorder of its own, which takes the focus from those before it.
  InputRecorder NewRecorder();

  InputRecorder recorder_ = NewRecorder();
};

Step KeyStep(const std::u16string& key, StepKind kind, int value = 1);
Step OpenStep(const std::u16string& target);
Action Function(std::vector<Step> steps, int delay);

// Milliseconds from one recorded event to another, on the system's input clock.
int64_t Gap(const SeenInput& from, const SeenInput& to);
// Milliseconds since start, on this process's clock.
int64_t MsSince(std::chrono::steady_clock::time_point start);

}  // namespace virelo::test
