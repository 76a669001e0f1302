#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/voice/voice_phrase.h"

namespace virelo {

// The built-in and number phrases and the three that ask for help, ahead of the functions' phrases.
constexpr size_t kFixedPhraseCount = 314;

// Rebuilds the phrase list from the current wheels and global commands and swaps it in under the
// phrase lock.
void RebuildPhraseList();
// Appends the text, lower-cased, as a built-in phrase with the command.
void AddPhrase(std::vector<VoicePhrase>& list, std::u16string_view text, int32_t command);
// The Polish words for n from 1 to 99, as they are spoken to pick a number.
std::u16string NumberWord(int n);
// The number of entries, grammar or not, counted under the lock.
int PhraseCount();

}  // namespace virelo
