#pragma once

#include <cstdint>
#include <string>

namespace virelo {

// One entry of the phrase list: a built-in command, a number, or a function's phrase.
struct VoicePhrase {
  std::string text;  // UTF-8, A-Z lower-cased
  int32_t command = 0;
  int32_t wheel = -1;   // -1 built-in or number, -2 global command, else the wheel index
  int32_t action = -1;  // the function's index in its wheel or in the global commands
};

}  // namespace virelo
