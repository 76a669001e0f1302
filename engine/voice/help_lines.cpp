/*
 * Lists the phrases that can be said now and fits that list into an area. HelpLines copies the
 * acting phrases under the lock, then walks the copy three times: built-in commands, global voice
 * commands, wheel functions. LayOutHelp works from the number of lines alone and picks font, rows
 * and columns.
 */
#include "engine/voice/help_lines.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "engine/config/text.h"
#include "engine/core/engine_state.h"
#include "engine/core/messages.h"
#include "engine/voice/phrase_index.h"

namespace virelo {

namespace {

constexpr int kLastNumber = 99;
// Largest first, as LayOutHelp takes the first size that fits.
constexpr float kFontSizes[] = {18, 16, 14, 12, 10};
// A column narrower than this many font sizes cuts most phrases.
constexpr int kColumnFonts = 13;

struct Spoken {
  std::u16string text;
  int32_t command;
  int32_t wheel;
  int32_t action;
};

// The entries that act when said: each text's first entry.
std::vector<Spoken> ActingPhrases() {
  std::vector<Spoken> acting;
  EngineState& engine = Engine();
  std::lock_guard lock(engine.phraseLock);
  acting.reserve(engine.phraseList.size());
  for (size_t i = 0; i < engine.phraseList.size(); ++i) {
    const VoicePhrase& phrase = engine.phraseList[i];
    // When a text occurs twice, the lookup gives one index for both, so only the entry at that
    // index is kept and help shows what saying it really does.
    if (FindPhrase(engine.phraseIndex, engine.phraseList, phrase.text) != static_cast<int32_t>(i)) continue;
    acting.push_back({FromUtf8(phrase.text), phrase.command, phrase.wheel, phrase.action});
  }
  return acting;
}

// The base itself is outside: element n is base + n, for n from 1 to 99.
bool InRange(int32_t command, int base) { return command > base && command <= base + kLastNumber; }

std::u16string Quoted(const std::u16string& text) { return u"„" + text + u"”"; }

}  // namespace

std::vector<HelpLine> HelpLines() {
  const EngineState& engine = Engine();
  const std::vector<Spoken> acting = ActingPhrases();
  std::vector<HelpLine> lines;
  lines.push_back({u"Polecenia wbudowane", true});
  bool numbersListed = false, doubleListed = false, rightListed = false;
  for (const Spoken& phrase : acting) {
    if (phrase.wheel != -1) continue;
    if (InRange(phrase.command, CmdNumberBase)) {
      // exchange returns the old flag, so the first number phrase adds this summary line and the
      // others add nothing.
      if (!std::exchange(numbersListed, true)) lines.push_back({u"liczby 1–99: „jeden” … „dziewięćdziesiąt dziewięć”"});
    } else if (InRange(phrase.command, CmdDoubleClickElementBase)) {
      if (!std::exchange(doubleListed, true)) lines.push_back({u"„kliknij dwa razy na” 1–99"});
    } else if (InRange(phrase.command, CmdRightClickElementBase)) {
      if (!std::exchange(rightListed, true)) lines.push_back({u"„kliknij prawy na” 1–99"});
    } else {
      lines.push_back({Quoted(phrase.text)});
    }
  }

  const auto functionName = [](const Action& action) { return action.name.empty() ? u"" : u" — " + action.name; };
  bool commandsHeading = false;
  for (const Spoken& phrase : acting) {
    // Here action is an index into voiceCommands; one past its end is skipped rather than read out
    // of bounds.
    if (phrase.wheel != -2 || phrase.action >= static_cast<int32_t>(engine.voiceCommands.size())) continue;
    if (!std::exchange(commandsHeading, true)) lines.push_back({u"Komendy globalne (voice.json)", true});
    lines.push_back({Quoted(phrase.text) + functionName(engine.voiceCommands[phrase.action])});
  }

  const bool allWheels = engine.voiceGlobal.load();
  const bool shown = engine.wheelView.visible.load();
  int headedWheel = -1;
  for (const Spoken& phrase : acting) {
    if (phrase.wheel < 0 || phrase.wheel >= static_cast<int32_t>(engine.wheels.size())) continue;
    // With voiceGlobal off, only the shown wheel's phrases are listed, and none when no wheel is
    // shown.
    if (!allWheels && !(shown && phrase.wheel == engine.wheelView.currentWheel)) continue;
    const Wheel& wheel = engine.wheels[phrase.wheel];
    if (phrase.action >= static_cast<int32_t>(wheel.actions.size())) continue;
    // A heading is added whenever the wheel changes, so a wheel gets a single heading only if its
    // phrases stand together in the list.
    if (phrase.wheel != headedWheel) {
      headedWheel = phrase.wheel;
      // A wheel without a name is called by its number from 1: index 0 becomes "Koło 1".
      const std::u16string name = wheel.name.empty() ? FromUtf8(std::to_string(phrase.wheel + 1)) : Quoted(wheel.name);
      lines.push_back({u"Koło " + name, true});
    }
    lines.push_back({Quoted(phrase.text) + functionName(wheel.actions[phrase.action])});
  }
  return lines;
}

// For 40 lines in 1920 x 1080, size 18 gives line height 26, margin 27 and title 52, so 974 / 26 =
// 37 rows; two columns hold 74 lines, and the first size is returned.
HelpLayout LayOutHelp(int lines, int width, int height) {
  HelpLayout layout;
  for (const float font : kFontSizes) {
    layout.fontPixels = font;
    layout.lineHeight = static_cast<int>(font * 1.45f + 0.5f);
    layout.margin = static_cast<int>(font * 1.5f);
    layout.titleHeight = layout.lineHeight * 2;
    // At least one row, even in an area too low for the title, so the division by rows below
    // cannot be by zero.
    layout.rows = std::max(1, (height - 2 * layout.margin - layout.titleHeight) / layout.lineHeight);
    const int usable = std::max(1, width - 2 * layout.margin);
    const int most = std::max(1, usable / (kColumnFonts * static_cast<int>(font)));
    // Rounded up to the columns the lines need, but no more than fit at 13 font sizes each (234 px
    // at size 18).
    layout.columns = std::max(1, std::min(most, (lines + layout.rows - 1) / layout.rows));
    layout.columnWidth = usable / layout.columns;
    layout.shownLines = lines;
    if (lines <= layout.rows * layout.columns) return layout;
  }
  // One place stays for the line that counts what was left out.
  layout.shownLines = layout.rows * layout.columns - 1;
  // The layout still holds the values of the last size tried, 10. With one row and one column
  // shownLines is 0, leaving just the counting line.
  return layout;
}

}  // namespace virelo
