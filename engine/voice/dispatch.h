#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace virelo {

// A message as it was posted to the main window.
struct PostedMessage {
  uint32_t message = 0;
  intptr_t wParam = 0;
  intptr_t lParam = 0;
};

// Looks the recognised utterance up in the phrase list and posts the one message it stands for
// to the main window; an empty, unknown or "[unk]" text posts nothing. Returns what it posted.
// heldBack, when given, tells whether the text was a wheel function's phrase that was not posted
// because voiceGlobal is off and no wheel is shown.
std::optional<PostedMessage> DispatchRecognisedText(std::string_view utf8, bool* heldBack = nullptr);

}  // namespace virelo
