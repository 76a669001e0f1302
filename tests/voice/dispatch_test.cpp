/*
 * Checks how recognised speech becomes messages on the engine's event loop. The fixture fills the
 * phrase list through Use, a test passes a text to DispatchRecognisedText, and draining the GLib
 * main context lets Record collect what arrived in one global vector. Say compares that with the
 * message the dispatch returned, so a lost or doubled message fails wherever it happens. The
 * vector and the loop outlive a single test, so the queue is emptied before and after each one.
 * The last test dispatches from a second thread while the list is rebuilt.
 */
#include "engine/voice/dispatch.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

#include "engine/config/text.h"
#include "engine/core/engine_state.h"
#include "engine/core/messages.h"
#include "engine/platform/event_loop.h"
#include "engine/voice/grammar.h"
#include "engine/voice/phrase_list.h"
#include "tests/voice/vocabulary_fixture.h"

namespace virelo {
namespace {

struct Message {
  uint32_t message;
  intptr_t wParam;
  intptr_t lParam;
  bool operator==(const Message&) const = default;
};

// GoogleTest finds this by its name and prints a failed comparison with the message number in hex;
// std::dec keeps the parameters decimal.
void PrintTo(const Message& m, std::ostream* out) {
  *out << "{0x" << std::hex << m.message << std::dec << ", " << m.wParam << ", " << m.lParam << "}";
}

std::vector<Message> received;

void Record(uint32_t message, intptr_t wParam, intptr_t lParam) { received.push_back({message, wParam, lParam}); }

// FALSE makes an iteration return at once when nothing is ready, so the loop ends with an empty
// queue instead of waiting. The exchange leaves received empty for the next call.
std::vector<Message> Delivered() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  return std::exchange(received, {});
}

class DispatchTest : public test::VocabularyTest {
 protected:
  // The handler is attached once for the whole suite, not per test.
  static void SetUpTestSuite() { ASSERT_TRUE(AttachEventLoop(Record)); }

  void SetUp() override {
    VocabularyTest::SetUp();
    Delivered();
    // The texts collide on purpose: kliknij and jeden are also built-in phrases, skacz is in wheel
    // 1 twice and among the voice commands, and kucnij is in both places.
    Use({{u"Główne", {test::WithVoice(u"Otwórz Pocztę"), test::WithVoice(u"kliknij"), test::WithVoice(u"jeden")}},
         {u"Gry", {test::WithVoice(u"skacz"), test::WithVoice(u"skacz"), test::WithVoice(u"kucnij")}}},
        {test::WithVoice(u"przełącz okno"), test::WithVoice(u"skacz"), test::WithVoice(u"kucnij")});
  }

  void TearDown() override {
    Delivered();
    VocabularyTest::TearDown();
  }

  // What was delivered, which is also what the dispatch says it posted.
  static std::vector<Message> Say(std::string_view text) {
    // Empty when no phrase matched or the match may not run now, and then nothing may have been
    // delivered either.
    const std::optional<PostedMessage> posted = DispatchRecognisedText(text);
    std::vector<Message> delivered = Delivered();
    std::vector<Message> told;
    if (posted) told.push_back({posted->message, posted->wParam, posted->lParam});
    EXPECT_EQ(told, delivered) << text;
    return delivered;
  }
};

constexpr Message Command(int code) { return {WM_OVERLAY_COMMAND, code, 0}; }
constexpr Message RunAction(int wheel, int action) { return {WM_OVERLAY_RUN_ACTION, wheel, action}; }
constexpr Message RunVoiceAction(int action) { return {WM_OVERLAY_RUN_VOICE_ACTION, action, 0}; }

TEST_F(DispatchTest, TheFirstMatchingEntryPostsOneMessage) {
  // Lets wheel functions run by voice without the wheel being shown.
  Engine().voiceGlobal = true;
  // Built-in phrases come before wheels, and wheels before voice commands: kliknij gives the
  // command, skacz gives wheel 1, function 0. Matching is exact, so capitals, an added space or
  // only part of a phrase find nothing, though the function's own phrase was written with
  // capitals.
  const struct {
    std::string text;
    std::vector<Message> messages;
  } cases[] = {
      {"pokaż koło", {Command(CmdShowWheel)}},
      {"pokaż elementy strony", {Command(CmdShowPageElements)}},
      {"kliknij", {Command(CmdClick)}},
      {"jeden", {Command(101)}},
      {"kliknij dwa razy na czterdzieści dwa", {Command(342)}},
      {"kliknij prawy na dziewięćdziesiąt dziewięć", {Command(599)}},
      {"otwórz pocztę", {RunAction(0, 0)}},
      {"skacz", {RunAction(1, 0)}},
      {"kucnij", {RunAction(1, 2)}},
      {"przełącz okno", {RunVoiceAction(0)}},
      {"", {}},
      {"[unk]", {}},
      {"nieznane", {}},
      {"Otwórz Pocztę", {}},
      {"pokaż", {}},
      {"pokaż koło ", {}},
      {" pokaż koło", {}},
      {"pokaż  koło", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Say(c.text), c.messages) << c.text;
}

TEST_F(DispatchTest, WheelFunctionsNeedVoiceGlobalOrTheWheelShown) {
  Engine().voiceGlobal = false;
  Engine().wheelView.visible = false;
  EXPECT_EQ(Say("otwórz pocztę"), std::vector<Message>{});
  // skacz is also voice command 1, yet nothing is posted: the wheel's entry is still the first
  // match, and the search does not go on past it.
  EXPECT_EQ(Say("skacz"), std::vector<Message>{});
  EXPECT_EQ(Say("przełącz okno"), std::vector<Message>{RunVoiceAction(0)});
  EXPECT_EQ(Say("pokaż koło"), std::vector<Message>{Command(CmdShowWheel)});

  // voiceGlobal is still false here, so showing the wheel is enough by itself.
  Engine().wheelView.visible = true;
  EXPECT_EQ(Say("otwórz pocztę"), std::vector<Message>{RunAction(0, 0)});
  EXPECT_EQ(Say("skacz"), std::vector<Message>{RunAction(1, 0)});
}

// Thousands of phrases, each text twice (in a later wheel, then among the global commands):
// every one still finds its first entry, and a text that is not there finds nothing.
TEST_F(DispatchTest, AmongThousandsOfPhrasesTheFirstEntryOfEachTextWins) {
  Engine().voiceGlobal = true;
  constexpr int kWheels = 200, kFunctions = 24;
  std::vector<Wheel> wheels(kWheels);
  std::vector<Action> commands;
  for (int w = 0; w < kWheels; ++w) {
    for (int f = 0; f < kFunctions; ++f) {
      // 4800 functions share 2400 numbers, so wheels w and w + 100 hold the same texts. For
      // example, 1234 is function 10 of wheel 51 and again of wheel 151.
      const int n = (w * kFunctions + f) % (kWheels * kFunctions / 2);
      wheels[w].actions.push_back(test::WithVoice(u"fraza " + FromUtf8(std::to_string(n))));
      // Only the first half of the wheels adds commands, so each komenda text occurs once and its
      // index equals its number.
      if (w < kWheels / 2) commands.push_back(test::WithVoice(u"komenda " + FromUtf8(std::to_string(n))));
    }
  }
  // A third fraza 7, at index 2400 of the commands, which must lose to wheel 0.
  commands.push_back(test::WithVoice(u"fraza 7"));
  Use(std::move(wheels), std::move(commands));
  for (const int n : {0, 7, 1234, kWheels * kFunctions / 2 - 1}) {
    EXPECT_EQ(Say("fraza " + std::to_string(n)), std::vector<Message>{RunAction(n / kFunctions, n % kFunctions)}) << n;
    EXPECT_EQ(Say("komenda " + std::to_string(n)), std::vector<Message>{RunVoiceAction(n)}) << n;
  }
  // 2400 is the first number past those in use.
  EXPECT_EQ(Say("fraza " + std::to_string(kWheels * kFunctions / 2)), std::vector<Message>{});
  EXPECT_EQ(Say("dwadzieścia jeden"), std::vector<Message>{Command(121)});
}

TEST_F(DispatchTest, APhraseGoneAfterARebuildDoesNothing) {
  EXPECT_EQ(Say("kucnij"), std::vector<Message>{RunAction(1, 2)});
  // Use replaces the whole list, so kucnij now resolves to the command its wheel entry used to
  // hide.
  Use({}, {test::WithVoice(u"kucnij")});
  EXPECT_EQ(Say("kucnij"), std::vector<Message>{RunVoiceAction(0)});
  EXPECT_EQ(Say("skacz"), std::vector<Message>{});
}

// Readers on other threads only ever see a complete list while the list is rebuilt again and again.
TEST_F(DispatchTest, ReadersOnOtherThreadsSeeOnlyCompleteLists) {
  // Taken before the threads start. Each rebuild works from the same configuration, so any other
  // grammar or count seen later is an incomplete list.
  const std::string grammar = BuildGrammar(nullptr, nullptr);
  const int count = PhraseCount();
  constexpr int kRebuilds = 300;
  std::atomic<bool> done{false};
  // The threads only count mismatches; the test's own thread checks the counts once both have
  // ended.
  std::atomic<int> dispatches{0}, wrongCounts{0}, wrongGrammars{0};

  std::thread voice([&] {
    uint32_t seen = Engine().grammarGeneration.load();
    while (!done.load()) {
      DispatchRecognisedText("przełącz okno");
      ++dispatches;
      const uint32_t generation = Engine().grammarGeneration.load();
      // The grammar is built and compared only after a new generation is seen, which leaves most
      // of the time for dispatching.
      if (generation != seen) {
        seen = generation;
        if (BuildGrammar(nullptr, nullptr) != grammar) ++wrongGrammars;
      }
    }
  });
  std::thread panel([&] {
    while (!done.load()) {
      if (PhraseCount() != count) ++wrongCounts;
    }
  });
  const uint32_t before = Engine().grammarGeneration.load();
  for (int i = 0; i < kRebuilds; ++i) RebuildPhraseList();
  // Both threads use local variables of this test by reference, so they must be joined before it
  // returns and before the counts are read.
  done = true;
  voice.join();
  panel.join();

  // Each rebuild raises the generation by exactly one.
  EXPECT_EQ(Engine().grammarGeneration.load(), before + kRebuilds);
  EXPECT_EQ(wrongCounts.load(), 0);
  EXPECT_EQ(wrongGrammars.load(), 0);
  const std::vector<Message> messages = Delivered();
  // Nothing drained the queue while the threads ran, so it holds one message per dispatch. A
  // dispatch that met a half-built list would have posted none, or a wrong one.
  EXPECT_EQ(static_cast<int>(messages.size()), dispatches.load());
  for (const Message& m : messages) ASSERT_EQ(m, RunVoiceAction(0));
}

}  // namespace
}  // namespace virelo
