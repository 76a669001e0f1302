#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace virelo {

// Rebuilds the phrase list from the current wheels and global commands, under the phrase lock.
void RebuildPhraseList();
// Appends the text, lower-cased, as a built-in phrase with the command; the caller holds the lock.
void AddPhrase(std::u16string_view text, int32_t command);
// The Polish words for n from 1 to 99, as they are spoken to pick a number.
std::u16string NumberWord(int n);
// The number of entries, grammar or not, counted under the lock.
int PhraseCount();

}  // namespace virelo
