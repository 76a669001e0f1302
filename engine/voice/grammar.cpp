#include "engine/voice/grammar.h"

#include <mutex>
#include <string_view>
#include <vector>

#include "engine/core/engine_state.h"

namespace virelo {

namespace {

bool EveryWordKnown(std::string_view phrase, VoskModel* model, FindWordFunction findWord, std::string& word) {
  size_t start = 0;
  while (start <= phrase.size()) {
    size_t end = phrase.find(' ', start);
    if (end == std::string_view::npos) end = phrase.size();
    if (end > start) {
      word.assign(phrase.substr(start, end - start));
      if (findWord(model, word.c_str()) < 0) return false;
    }
    start = end + 1;
  }
  return true;
}

void AppendQuoted(std::string& grammar, std::string_view phrase) {
  grammar += '"';
  // Most phrases need no escape: whole runs go in at once.
  size_t start = 0;
  for (size_t i = 0; i < phrase.size(); ++i) {
    if (phrase[i] == '"' || phrase[i] == '\\') {
      grammar.append(phrase.data() + start, i - start);
      grammar += '\\';
      start = i;
    }
  }
  grammar.append(phrase.data() + start, phrase.size() - start);
  grammar += "\",";
}

// The phrase texts one after the other, with where each ends: two allocations whatever the
// number of phrases, taken under the lock and read after it is released.
struct PhraseTexts {
  std::string bytes;
  std::vector<size_t> ends;
};

PhraseTexts CopyPhraseTexts() {
  PhraseTexts texts;
  EngineState& engine = Engine();
  std::lock_guard lock(engine.phraseLock);
  size_t total = 0;
  for (const VoicePhrase& phrase : engine.phraseList) total += phrase.text.size();
  texts.bytes.reserve(total);
  texts.ends.reserve(engine.phraseList.size());
  for (const VoicePhrase& phrase : engine.phraseList) {
    texts.bytes += phrase.text;
    texts.ends.push_back(texts.bytes.size());
  }
  return texts;
}

}  // namespace

std::string BuildGrammar(VoskModel* model, FindWordFunction findWord) {
  const bool checkWords = model != nullptr && findWord != nullptr;
  // No lock is held while the words are asked about: that may wait on the speech helper.
  const PhraseTexts texts = CopyPhraseTexts();
  std::string grammar;
  grammar.reserve(texts.bytes.size() + 3 * texts.ends.size() + 16);
  grammar += '[';
  std::string word;
  size_t start = 0;
  for (const size_t end : texts.ends) {
    const std::string_view phrase(texts.bytes.data() + start, end - start);
    start = end;
    if (!checkWords || EveryWordKnown(phrase, model, findWord, word)) AppendQuoted(grammar, phrase);
  }
  grammar += "\"[unk]\"]";
  return grammar;
}

}  // namespace virelo
