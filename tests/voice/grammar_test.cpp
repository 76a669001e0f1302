/*
 * Checks the JSON array that BuildGrammar makes from the process-wide phrase list, with and
 * without a model to ask about words. The fixture fills the list with phrases full of blanks,
 * quotes and capitals, and FindWord plays the model's word lookup while logging each question. The
 * tests then compare the start, the middle and the end of the grammar, and the log shows how
 * phrases were split into words.
 */
#include "engine/voice/grammar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/voice/phrase_list.h"
#include "tests/voice/vocabulary_fixture.h"

namespace virelo {
namespace {

// A model whose vocabulary lacks "siatkę" and, like the real ones, every word with a capital Ł.
std::vector<std::string> askedWords;

int FindWord(VoskModel*, const char* word) {
  askedWords.emplace_back(word);
  // The || binds tighter than ?:, so either match gives -1 (unknown) and any other word gives 7.
  // "Łap" gives -1 by its first letter, which is two bytes in UTF-8, hence strlen and not 1.
  return std::strcmp(word, "siatkę") == 0 || std::strncmp(word, "Ł", std::strlen("Ł")) == 0 ? -1 : 7;
}

VoskModel* FakeModel() {
  // FindWord ignores its model argument, so any non-null address will do.
  static int model;
  return reinterpret_cast<VoskModel*>(&model);
}

const std::string kFixedGrammarStart = "[\"pokaż koło\",\"schowaj koło\",\"następne koło\",\"poprzednie koło\",";
const std::string kFixedGrammarEnd =
    "\"kliknij dwa razy na dziewięćdziesiąt dziewięć\",\"kliknij prawy na dziewięćdziesiąt dziewięć\","
    "\"co mogę powiedzieć\",\"pomoc\",\"zamknij pomoc\",";

class GrammarTest : public test::VocabularyTest {
 protected:
  void SetUp() override {
    VocabularyTest::SetUp();
    // The log is a global that outlives each test, and words left by an earlier test would break
    // the check that nothing was asked.
    askedWords.clear();
    Use({{u"a",
          {test::WithVoice(u"  Alfa  beta "), test::WithVoice(u"gamma siatkę delta"), test::WithVoice(u"Łap"),
           test::WithVoice(u"cytat \"x\" i \\ \t/ \u00f3")}}},
        {test::WithVoice(u"przełącz okno")});
  }
};

TEST_F(GrammarTest, WithoutAModelEveryPhraseIsQuotedInListOrder) {
  // Blanks and the capital Ł survive, A to Z become lower case, quotes and backslashes are
  // escaped, and the tab goes through raw.
  const std::string tail = kFixedGrammarEnd +
                           "\"  alfa  beta \",\"gamma siatkę delta\",\"Łap\",\"cytat \\\"x\\\" i \\\\ \t/ ó\","
                           "\"przełącz okno\",\"[unk]\"]";
  // Words are looked up only when both the model and the function are there, so each pair here
  // lacks at least one of them.
  for (const auto& [model, findWord] : {std::pair<VoskModel*, FindWordFunction>{nullptr, nullptr},
                                        {nullptr, FindWord}, {FakeModel(), nullptr}}) {
    const std::string grammar = BuildGrammar(model, findWord);
    EXPECT_TRUE(grammar.starts_with(kFixedGrammarStart)) << grammar;
    EXPECT_NE(grammar.find("\"poprzednie koło\",\"pokaż siatkę\",\"schowaj siatkę\","), std::string::npos);
    EXPECT_TRUE(grammar.ends_with(tail)) << grammar;
  }
  EXPECT_TRUE(askedWords.empty());
}

TEST_F(GrammarTest, WithAModelPhrasesWithAnUnknownWordAreLeftOut) {
  const std::string grammar = BuildGrammar(FakeModel(), FindWord);
  EXPECT_TRUE(grammar.starts_with(kFixedGrammarStart)) << grammar;
  EXPECT_NE(grammar.find("\"poprzednie koło\",\"pokaż elementy\","), std::string::npos);
  EXPECT_EQ(grammar.find("siatkę"), std::string::npos);
  const std::string tail = kFixedGrammarEnd + "\"  alfa  beta \",\"cytat \\\"x\\\" i \\\\ \t/ ó\",\"przełącz okno\",\"[unk]\"]";
  EXPECT_TRUE(grammar.ends_with(tail)) << grammar;

  // Only blanks split words, empty pieces are skipped, and asking stops at the first unknown word.
  const std::vector<std::string> functionWords = {"alfa", "beta", "gamma", "siatkę", "Łap", "cytat", "\"x\"",
                                                  "i",    "\\",   "\t/",   "ó",      "przełącz", "okno"};
  // Without this check, end() minus 13 words could point before the start of the log.
  ASSERT_GE(askedWords.size(), functionWords.size());
  // "delta" is missing here because "siatkę" before it had already ruled its phrase out.
  EXPECT_EQ(std::vector<std::string>(askedWords.end() - functionWords.size(), askedWords.end()), functionWords);
  EXPECT_EQ(std::vector<std::string>(askedWords.begin(), askedWords.begin() + 6),
            (std::vector<std::string>{"pokaż", "koło", "schowaj", "koło", "następne", "koło"}));

  // Filtering touches only the grammar: the list keeps its 314 fixed phrases, the four of the
  // wheel and the one global command.
  EXPECT_EQ(PhraseCount(), 314 + 5);
}

TEST_F(GrammarTest, AnEmptyListGivesOnlyTheCatchAllWord) {
  {
    std::lock_guard lock(Engine().phraseLock);
    Engine().phraseList.clear();
  }
  EXPECT_EQ(BuildGrammar(nullptr, nullptr), "[\"[unk]\"]");
  EXPECT_EQ(BuildGrammar(FakeModel(), FindWord), "[\"[unk]\"]");
}

}  // namespace
}  // namespace virelo
