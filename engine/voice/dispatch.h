#pragma once

#include <string_view>

namespace virelo {

// Looks the recognised utterance up in the phrase list and posts the one message it stands for
// to the main window; an empty, unknown or "[unk]" text posts nothing.
void DispatchRecognisedText(std::string_view utf8);

}  // namespace virelo
