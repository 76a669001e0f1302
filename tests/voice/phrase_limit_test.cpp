// At most 10,000 spoken phrases in the wheels and the global commands together: a file that would
// pass it is refused with a warning naming the limit, and the phrases in force stay.
#include "engine/voice/phrase_limit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/config/text.h"
#include "engine/core/control_api.h"
#include "engine/core/engine_state.h"
#include "engine/voice/phrase_list.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/engine_start.h"

namespace virelo {
namespace {

std::vector<std::u16string> warnings;
void Collect(const char16_t*, const char16_t* text) { warnings.emplace_back(text); }

// phrases spoken functions in wheels of 24 (and "key" steps), as a wheels file or voice.json.
std::string SpokenFile(size_t phrases, const std::string& word) {
  std::string text = "{\"wheels\":[";
  for (size_t i = 0; i < phrases; ++i) {
    if (i % 24 == 0) text += std::string(i ? "]}," : "") + "{\"name\":\"W\",\"actions\":[";
    text += std::string(i % 24 ? "," : "") + "{\"voice\":\"" + word + " " + std::to_string(i) + "\",\"key\":\"a\"}";
  }
  return text + "]}]}";
}

class PhraseLimitTest : public test::EngineTest {
 protected:
  PhraseLimitTest() {
    warnings.clear();
    OverlaySetWarningHandler(Collect);
    WriteProgramFile("config.json", "{\"gazeEnabled\": false, \"voiceEnabled\": false}");
    WriteProgramFile("voice.json", SpokenFile(1, "komenda"));
  }
  bool Activate(const std::string& name, const std::string& bytes) {
    WriteProgramFile(name, bytes);
    return OverlayActivateWheelFile(FromUtf8(ProgramFile(name)).c_str());
  }
  static bool OneWarningNamingTheLimit(const char16_t* file) {
    return warnings.size() == 1 && warnings[0].starts_with(file) && warnings[0].find(u"10 000") != std::u16string::npos;
  }
};

TEST_F(PhraseLimitTest, AWheelsFilePastTheLimitIsRefusedAndOneAtItTaken) {
  ASSERT_TRUE(test::StartEngine());
  const int phrases = OverlayVoicePhraseCount();
  EXPECT_FALSE(Activate("over.json", SpokenFile(kMaxSpokenPhrases, "fraza")));
  EXPECT_TRUE(OneWarningNamingTheLimit(u"Plik kół"));
  EXPECT_EQ(OverlayVoicePhraseCount(), phrases);
  EXPECT_EQ(Engine().wheels.at(0).name, u"Kolo 1");

  warnings.clear();
  EXPECT_TRUE(Activate("at.json", SpokenFile(kMaxSpokenPhrases - 1, "fraza")));
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(OverlayVoicePhraseCount(), static_cast<int>(kFixedPhraseCount + kMaxSpokenPhrases));
}

TEST_F(PhraseLimitTest, AReloadKeepsThePhrasesInForceWhenAFileWouldPassTheLimit) {
  ASSERT_TRUE(test::StartEngine());
  const std::vector<Action> commands = Engine().voiceCommands;
  ASSERT_EQ(commands.size(), 1u);

  // voice.json too big: the commands in force stay.
  WriteProgramFile("voice.json", SpokenFile(kMaxSpokenPhrases + 1, "komenda"));
  OverlayReloadConfig();
  EXPECT_TRUE(OneWarningNamingTheLimit(u"Plik voice.json"));
  ASSERT_EQ(Engine().voiceCommands.size(), 1u);
  EXPECT_EQ(Engine().voiceCommands[0].voice, commands[0].voice);

  // default.json that no longer fits beside voice.json: the wheels in force stay.
  warnings.clear();
  WriteProgramFile("voice.json", SpokenFile(2, "komenda"));
  WriteProgramFile("default.json", SpokenFile(kMaxSpokenPhrases - 1, "fraza"));
  OverlayReloadConfig();
  EXPECT_TRUE(OneWarningNamingTheLimit(u"Plik voice.json"));
  EXPECT_EQ(SpokenPhrases(Engine().wheels), kMaxSpokenPhrases - 1);
  EXPECT_EQ(Engine().voiceCommands.size(), 1u);
}

TEST_F(PhraseLimitTest, AStartWithADefaultFilePastTheLimitGetsTheFallbackWheel) {
  WriteProgramFile("default.json", SpokenFile(kMaxSpokenPhrases + 5, "fraza"));
  ASSERT_TRUE(test::StartEngine());
  EXPECT_TRUE(OneWarningNamingTheLimit(u"Plik kół"));
  ASSERT_EQ(OverlayWheelCount(), 1);
  EXPECT_EQ(Engine().wheels[0].actions.size(), 6u);
  EXPECT_EQ(Engine().voiceCommands.size(), 1u);
}

}  // namespace
}  // namespace virelo
