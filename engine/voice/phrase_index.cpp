/*
 * Hashes a phrase list into a table with linear probing and looks texts up in it. The table holds
 * positions, not texts, so a look-up needs the list it was built from.
 */
#include "engine/voice/phrase_index.h"

#include <bit>
#include <functional>

namespace virelo {

namespace {

size_t HashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }

}  // namespace

PhraseIndex IndexPhrases(const std::vector<VoicePhrase>& phrases) {
  PhraseIndex index;
  // At most half full, so probes stay short.
  index.table.assign(std::bit_ceil(phrases.size() * 2 + 2), 0);
  // The size is a power of two, so the mask does the work of a modulo: 5 phrases give bit_ceil(12)
  // = 16 slots and mask 15.
  const size_t mask = index.table.size() - 1;
  for (size_t i = 0; i < phrases.size(); ++i) {
    for (size_t slot = HashOf(phrases[i].text) & mask;; slot = (slot + 1) & mask) {
      const int32_t held = index.table[slot];
      if (held == 0) {
        index.table[slot] = static_cast<int32_t>(i) + 1;
        break;
      }
      if (phrases[held - 1].text == phrases[i].text) break;  // an earlier entry keeps the text
    }
  }
  return index;
}

int32_t FindPhrase(const PhraseIndex& index, const std::vector<VoicePhrase>& phrases, std::string_view text) {
  if (index.table.empty()) return -1;
  const size_t mask = index.table.size() - 1;
  for (size_t slot = HashOf(text) & mask;; slot = (slot + 1) & mask) {
    const int32_t held = index.table[slot];
    // Entries are never removed, so a free slot proves the text absent.
    if (held == 0 || static_cast<size_t>(held) > phrases.size()) return -1;
    if (phrases[held - 1].text == text) return held - 1;
  }
}

}  // namespace virelo
