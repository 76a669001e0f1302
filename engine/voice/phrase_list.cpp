#include "engine/voice/phrase_list.h"

#include <mutex>
#include <utility>

#include "engine/core/engine_state.h"
#include "engine/core/messages.h"
#include "engine/voice/phrase_index.h"

namespace virelo {

namespace {

// Indexed by the number; 0 has no word of its own.
constexpr const char16_t* kUnitWords[] = {
    u"",           u"jeden",       u"dwa",        u"trzy",         u"cztery",
    u"pięć",       u"sześć",       u"siedem",     u"osiem",        u"dziewięć",
    u"dziesięć",   u"jedenaście",  u"dwanaście",  u"trzynaście",   u"czternaście",
    u"piętnaście", u"szesnaście",  u"siedemnaście", u"osiemnaście", u"dziewiętnaście",
};

// Indexed by the tens digit, from 2.
constexpr const char16_t* kTensWords[] = {
    u"",              u"",              u"dwadzieścia",    u"trzydzieści",   u"czterdzieści",
    u"pięćdziesiąt",  u"sześćdziesiąt", u"siedemdziesiąt", u"osiemdziesiąt", u"dziewięćdziesiąt",
};

struct BuiltInPhrase {
  const char16_t* text;
  OverlayCommand command;
};

constexpr BuiltInPhrase kBuiltInPhrases[] = {
    {u"pokaż koło", CmdShowWheel},
    {u"schowaj koło", CmdHideWheel},
    {u"następne koło", CmdNextWheel},
    {u"poprzednie koło", CmdPreviousWheel},
    {u"pokaż siatkę", CmdShowGrid},
    {u"schowaj siatkę", CmdHideGrid},
    {u"pokaż elementy", CmdShowElements},
    {u"pokaż elementy strony", CmdShowPageElements},
    {u"elementy strony", CmdShowPageElements},
    {u"ukryj elementy", CmdHideElements},
    {u"schowaj elementy", CmdHideElements},
    {u"kliknij", CmdClick},
    {u"dwuklik", CmdDoubleClick},
    {u"prawy klik", CmdRightClick},
};

// After the numbers, so that the fixed phrases before them keep their places.
constexpr BuiltInPhrase kHelpPhrases[] = {
    {u"co mogę powiedzieć", CmdShowHelp},
    {u"pomoc", CmdShowHelp},
    {u"zamknij pomoc", CmdHideHelp},
};

constexpr int kLargestNumber = 99;

// The next code point, A-Z lower-cased, a lone surrogate replaced: what LowerCase and then
// ToUtf8 make of it.
char32_t NextLowerCodePoint(std::u16string_view text, size_t& i) {
  char32_t unit = text[i++];
  if (unit >= 0xD800 && unit <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
    return 0x10000 + ((unit - 0xD800) << 10) + (text[i++] - 0xDC00);
  }
  if (unit >= 0xD800 && unit <= 0xDFFF) return 0xFFFD;
  if (unit >= u'A' && unit <= u'Z') unit += u'a' - u'A';
  return unit;
}

size_t Utf8Length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

// ToUtf8(LowerCase(text)) in two passes over the text and one allocation of the exact size: a
// rebuild makes one of these per phrase.
std::string PhraseText(std::u16string_view text) {
  size_t size = 0;
  for (size_t i = 0; i < text.size();) size += Utf8Length(NextLowerCodePoint(text, i));
  std::string out(size, '\0');
  char* at = out.data();
  for (size_t i = 0; i < text.size();) {
    const char32_t cp = NextLowerCodePoint(text, i);
    switch (Utf8Length(cp)) {
      case 1: *at++ = static_cast<char>(cp); break;
      case 2:
        *at++ = static_cast<char>(0xC0 | (cp >> 6));
        *at++ = static_cast<char>(0x80 | (cp & 0x3F));
        break;
      case 3:
        *at++ = static_cast<char>(0xE0 | (cp >> 12));
        *at++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (cp & 0x3F));
        break;
      default:
        *at++ = static_cast<char>(0xF0 | (cp >> 18));
        *at++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *at++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

void Append(std::vector<VoicePhrase>& list, std::u16string_view text, int32_t command, int32_t wheel, int32_t action) {
  list.push_back({PhraseText(text), command, wheel, action});
}

size_t SpokenFunctions(const EngineState& engine) {
  size_t count = engine.voiceCommands.size();
  for (const Wheel& wheel : engine.wheels) {
    for (const Action& action : wheel.actions) count += action.voice.empty() ? 0 : 1;
  }
  return count;
}

}  // namespace

std::u16string NumberWord(int n) {
  if (n < 20) return kUnitWords[n];
  std::u16string word = kTensWords[n / 10];
  if (n % 10 != 0) {
    word += u' ';
    word += kUnitWords[n % 10];
  }
  return word;
}

void AddPhrase(std::vector<VoicePhrase>& list, std::u16string_view text, int32_t command) {
  Append(list, text, command, -1, -1);
}

void RebuildPhraseList() {
  EngineState& engine = Engine();
  // Built and indexed outside the lock (the wheels belong to this thread), then swapped in, so
  // readers wait for the swap only.
  std::vector<VoicePhrase> list;
  list.reserve(kFixedPhraseCount + SpokenFunctions(engine));
  for (const BuiltInPhrase& phrase : kBuiltInPhrases) AddPhrase(list, phrase.text, phrase.command);
  for (int n = 1; n <= kLargestNumber; ++n) {
    const std::u16string word = NumberWord(n);
    AddPhrase(list, word, CmdNumberBase + n);
    Append(list, u"kliknij dwa razy na " + word, CmdDoubleClickElementBase + n, -1, -1);
    Append(list, u"kliknij prawy na " + word, CmdRightClickElementBase + n, -1, -1);
  }
  for (const BuiltInPhrase& phrase : kHelpPhrases) AddPhrase(list, phrase.text, phrase.command);
  for (size_t w = 0; w < engine.wheels.size(); ++w) {
    const std::vector<Action>& actions = engine.wheels[w].actions;
    for (size_t a = 0; a < actions.size(); ++a) {
      if (!actions[a].voice.empty()) Append(list, actions[a].voice, 0, static_cast<int32_t>(w), static_cast<int32_t>(a));
    }
  }
  for (size_t a = 0; a < engine.voiceCommands.size(); ++a) {
    Append(list, engine.voiceCommands[a].voice, 0, -2, static_cast<int32_t>(a));
  }
  PhraseIndex index = IndexPhrases(list);
  {
    std::lock_guard lock(engine.phraseLock);
    std::swap(engine.phraseList, list);
    std::swap(engine.phraseIndex, index);
  }
  // Raised only once the lock is free, so a reader that sees the new value finds the whole list.
  engine.grammarGeneration.fetch_add(1);
}

int PhraseCount() {
  EngineState& engine = Engine();
  std::lock_guard lock(engine.phraseLock);
  return static_cast<int>(engine.phraseList.size());
}

}  // namespace virelo
