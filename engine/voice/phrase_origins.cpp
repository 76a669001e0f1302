/*
 * Copies the phrase list under phraseLock, marking the shadowed entries, then writes the text
 * after the lock is released, so other users of the list wait only for the copy. The names come
 * from engine.wheels and engine.voiceCommands, which are read without that lock, so call this
 * where neither can change meanwhile.
 */
#include "engine/voice/phrase_origins.h"

#include <mutex>
#include <vector>

#include "engine/config/text.h"
#include "engine/core/engine_state.h"
#include "engine/voice/phrase_index.h"

namespace virelo {

namespace {

// A raw tab or line break in a name would break the one-line, two-column shape of the output.
void AppendPlain(std::u16string& out, std::u16string_view text) {
  for (const char16_t c : text) out += c == u'\t' || c == u'\n' || c == u'\r' ? u' ' : c;
}

void AppendQuoted(std::u16string& out, std::u16string_view text) {
  out += u"„";
  AppendPlain(out, text);
  out += u"”";
}

struct Entry {
  std::string text;
  int32_t wheel;
  int32_t action;
  bool shadowed;
};

}  // namespace

std::u16string DescribePhraseOrigins() {
  const EngineState& engine = Engine();
  std::vector<Entry> entries;
  {
    EngineState& locked = Engine();
    std::lock_guard lock(locked.phraseLock);
    entries.reserve(locked.phraseList.size());
    for (size_t i = 0; i < locked.phraseList.size(); ++i) {
      const VoicePhrase& phrase = locked.phraseList[i];
      // The index gives the first entry with a text, so an entry that finds another position is
      // shadowed: in "a", "b", "a" the last one finds 0, not 2.
      const bool shadowed = FindPhrase(locked.phraseIndex, locked.phraseList, phrase.text) != static_cast<int32_t>(i);
      entries.push_back({phrase.text, phrase.wheel, phrase.action, shadowed});
    }
  }
  std::u16string out;
  out.reserve(entries.size() * 64);
  for (const Entry& entry : entries) {
    AppendPlain(out, FromUtf8(entry.text));
    out += u'\t';
    // RebuildPhraseList marks built-ins with wheel -1 and global commands with -2; other values
    // are positions in engine.wheels.
    if (entry.wheel == -1) {
      out += u"wbudowana";
    } else if (entry.wheel == -2) {
      out += u"komenda globalna (voice.json)";
      // The positions date from the last rebuild, so they are checked against the current lists;
      // one out of range only leaves the name out.
      if (entry.action >= 0 && entry.action < static_cast<int32_t>(engine.voiceCommands.size())) {
        out += u' ';
        AppendQuoted(out, engine.voiceCommands[entry.action].name);
      }
    } else if (entry.wheel >= 0 && entry.wheel < static_cast<int32_t>(engine.wheels.size())) {
      const Wheel& wheel = engine.wheels[entry.wheel];
      out += u"koło ";
      AppendQuoted(out, wheel.name);
      if (entry.action >= 0 && entry.action < static_cast<int32_t>(wheel.actions.size())) {
        out += u", funkcja ";
        AppendQuoted(out, wheel.actions[entry.action].name);
      }
    }
    if (entry.shadowed) out += u" — nie działa: ta sama fraza jest wyżej";
    out += u'\n';
  }
  return out;
}

}  // namespace virelo
