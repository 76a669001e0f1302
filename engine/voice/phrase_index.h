#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/voice/voice_phrase.h"

namespace virelo {

// The phrase list's texts by hash, each text with the index of its first entry, so that a look-up
// costs the same whatever the list's length and still finds what a walk in list order would.
struct PhraseIndex {
  // Open addressing; 0 is a free slot, any other value the entry's index plus one.
  std::vector<int32_t> table;
};

PhraseIndex IndexPhrases(const std::vector<VoicePhrase>& phrases);
// The index of the first entry with exactly this text, or -1. An index that does not fit the list
// (a list changed without its index) finds nothing.
int32_t FindPhrase(const PhraseIndex& index, const std::vector<VoicePhrase>& phrases, std::string_view text);

}  // namespace virelo
