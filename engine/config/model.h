/*
 * Plain value types for configured input: a wheel holds actions, an action holds ordered steps,
 * and a step carries either a parsed key or a target to open.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace virelo {

enum MouseButton : uint32_t { MouseLeft = 0, MouseRight = 1, MouseMiddle = 2, MouseFourth = 3, MouseFifth = 4 };

struct KeyName {
  uint16_t vk = 0;  // Windows virtual-key code; the model keeps it on every platform
  bool extended = false;
  bool isMouse = false;
  uint32_t button = MouseLeft;
  bool valid = false;
  std::u16string text;
};

enum StepKind : int { StepClick = 0, StepHold = 1, StepRelease = 2, StepOpen = 3 };

struct Step {
  KeyName key;
  StepKind kind = StepClick;
  // Read from a file, this is 1 to 100 for a click and 0 to 60000 for a hold.
  int value = 1;
  std::u16string target;
};

struct Action {
  std::u16string name;
  std::vector<Step> steps;
  int delay = 30;
  uint32_t color = 0;  // 0x00BBGGRR
  bool hasColor = false;
  std::u16string icon;
  std::u16string voice;
};

struct Wheel {
  std::u16string name;
  std::vector<Action> actions;
};

inline constexpr size_t kMaxWheelActions = 24;

}  // namespace virelo
