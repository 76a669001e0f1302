/*
 * Pins down the content and the order of the phrase list: built-in commands, three phrases for
 * each number, the help phrases, then the wheels' phrases and the global commands. Each test sets
 * wheels and commands with Use, which rebuilds the list, and reads a copy back with Phrases. Since
 * the expected values include positions and command numbers, a built-in that is added or moved
 * means changing them here too.
 */
#include "engine/voice/phrase_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/config/text.h"
#include "engine/core/engine_state.h"
#include "tests/voice/vocabulary_fixture.h"

namespace virelo {
namespace {

// 14 built-ins, 3 phrases for each of 99 numbers (297) and 3 help phrases make 314.
constexpr size_t kFixedPhrases = 314;

TEST(NumberWord, SpellsTheNumbersFromOneToNinetyNine) {
  // The samples cover units, the irregular teens, bare tens, and tens joined to a unit by a blank.
  const struct {
    int n;
    std::u16string word;
  } cases[] = {
      {1, u"jeden"},
      {5, u"pięć"},
      {10, u"dziesięć"},
      {11, u"jedenaście"},
      {15, u"piętnaście"},
      {19, u"dziewiętnaście"},
      {20, u"dwadzieścia"},
      {21, u"dwadzieścia jeden"},
      {34, u"trzydzieści cztery"},
      {40, u"czterdzieści"},
      {56, u"pięćdziesiąt sześć"},
      {67, u"sześćdziesiąt siedem"},
      {72, u"siedemdziesiąt dwa"},
      {88, u"osiemdziesiąt osiem"},
      {90, u"dziewięćdziesiąt"},
      {99, u"dziewięćdziesiąt dziewięć"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberWord(c.n), c.word) << c.n;
}

using PhraseListTest = test::VocabularyTest;

TEST_F(PhraseListTest, BuiltInsThenThreePhrasesForEveryNumber) {
  Use({}, {});
  const std::vector<VoicePhrase> list = Phrases();
  // This has to stop the test on failure, because the checks below index the list up to 313.
  ASSERT_EQ(list.size(), kFixedPhrases);
  EXPECT_EQ(PhraseCount(), 314);

  const VoicePhrase builtIns[] = {
      {"pokaż koło", 1, -1, -1},        {"schowaj koło", 2, -1, -1},
      {"następne koło", 3, -1, -1},     {"poprzednie koło", 4, -1, -1},
      {"pokaż siatkę", 5, -1, -1},      {"schowaj siatkę", 6, -1, -1},
      {"pokaż elementy", 10, -1, -1},   {"pokaż elementy strony", 12, -1, -1},
      {"elementy strony", 12, -1, -1},  {"ukryj elementy", 11, -1, -1},
      {"schowaj elementy", 11, -1, -1}, {"kliknij", 7, -1, -1},
      {"dwuklik", 8, -1, -1},           {"prawy klik", 9, -1, -1},
  };
  for (size_t i = 0; i < std::size(builtIns); ++i) EXPECT_EQ(list[i], builtIns[i]) << i;

  for (int n = 1; n <= 99; ++n) {
    const std::string word = ToUtf8(NumberWord(n));
    // The numbers start right after the 14 built-ins: n = 1 begins at 14 and n = 99 at 308, so its
    // third phrase is at 310.
    const size_t first = std::size(builtIns) + 3 * (n - 1);
    // The command number carries both the kind of click and the number: 21 gives 121 for the plain
    // word, 321 for the double click and 521 for the right click.
    EXPECT_EQ(list[first], (VoicePhrase{word, 100 + n, -1, -1}));
    EXPECT_EQ(list[first + 1], (VoicePhrase{"kliknij dwa razy na " + word, 300 + n, -1, -1}));
    EXPECT_EQ(list[first + 2], (VoicePhrase{"kliknij prawy na " + word, 500 + n, -1, -1}));
  }
  EXPECT_EQ(list[14], (VoicePhrase{"jeden", 101, -1, -1}));
  EXPECT_EQ(list[310], (VoicePhrase{"kliknij prawy na dziewięćdziesiąt dziewięć", 599, -1, -1}));
  // Then the phrases that ask for help and put it away.
  EXPECT_EQ(list[311], (VoicePhrase{"co mogę powiedzieć", 13, -1, -1}));
  // Both ways of asking for help share command 13.
  EXPECT_EQ(list[312], (VoicePhrase{"pomoc", 13, -1, -1}));
  EXPECT_EQ(list[313], (VoicePhrase{"zamknij pomoc", 14, -1, -1}));
}

TEST_F(PhraseListTest, WheelPhrasesThenGlobalCommandsLowerCasedOnlyFromAToZ) {
  // The empty phrase and the empty wheel add nothing but still use up their index, so "Łap" is
  // action 2 and "Gry" is wheel 2. Repeated phrases all stay, even one equal to a built-in.
  Use({{u"Główne", {test::WithVoice(u"Otwórz Pocztę"), test::WithVoice(u""), test::WithVoice(u"Łap  \"to\"")}},
       {u"Puste", {}},
       {u"Gry", {test::WithVoice(u"kliknij"), test::WithVoice(u"skacz"), test::WithVoice(u"skacz")}}},
      {test::WithVoice(u"przełącz okno"), test::WithVoice(u"SKACZ")});
  const std::vector<VoicePhrase> list = Phrases();
  const std::vector<VoicePhrase> tail(list.begin() + kFixedPhrases, list.end());
  // Command 0 marks a phrase that stands for an action, and wheel -2 marks a global command, where
  // fixed phrases have -1.
  EXPECT_EQ(tail, (std::vector<VoicePhrase>{
                      {"otwórz pocztę", 0, 0, 0},
                      {"Łap  \"to\"", 0, 0, 2},
                      {"kliknij", 0, 2, 0},
                      {"skacz", 0, 2, 1},
                      {"skacz", 0, 2, 2},
                      {"przełącz okno", 0, -2, 0},
                      {"skacz", 0, -2, 1},
                  }));
  EXPECT_EQ(PhraseCount(), static_cast<int>(list.size()));
}

TEST_F(PhraseListTest, EveryRebuildReplacesTheListAndRaisesTheGenerationByOne) {
  // The counter belongs to the whole process, so only its growth from here can be checked.
  const uint32_t before = Engine().grammarGeneration.load();
  Use({{u"a", {test::WithVoice(u"skacz")}}}, {});
  EXPECT_EQ(Engine().grammarGeneration.load(), before + 1);
  EXPECT_EQ(PhraseCount(), 315);
  Use({}, {});
  RebuildPhraseList();
  // Two calls of Use and one direct rebuild make three, although the last rebuild changed no
  // phrase.
  EXPECT_EQ(Engine().grammarGeneration.load(), before + 3);
  EXPECT_EQ(PhraseCount(), 314);
}

}  // namespace
}  // namespace virelo
