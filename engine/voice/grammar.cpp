#include "engine/voice/grammar.h"

#include <mutex>
#include <string_view>

#include "engine/core/engine_state.h"

namespace virelo {

namespace {

bool EveryWordKnown(std::string_view phrase, VoskModel* model, FindWordFunction findWord) {
  std::string word;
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
  for (const char c : phrase) {
    if (c == '"' || c == '\\') grammar += '\\';
    grammar += c;
  }
  grammar += "\",";
}

}  // namespace

std::string BuildGrammar(VoskModel* model, FindWordFunction findWord) {
  const bool checkWords = model != nullptr && findWord != nullptr;
  std::string grammar = "[";
  {
    EngineState& engine = Engine();
    std::lock_guard lock(engine.phraseLock);
    for (const VoicePhrase& phrase : engine.phraseList) {
      if (!checkWords || EveryWordKnown(phrase.text, model, findWord)) AppendQuoted(grammar, phrase.text);
    }
  }
  grammar += "\"[unk]\"]";
  return grammar;
}

}  // namespace virelo
