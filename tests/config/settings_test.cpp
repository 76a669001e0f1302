/*
 * Checks how the settings document changes a set of engine settings, and how a whole configuration
 * folder is loaded into settings, wheels and voice commands. The first group works in memory
 * through Apply, which starts from given settings and returns the changed copy. The second group
 * writes files into a temporary folder and calls Load repeatedly on the same fixture members,
 * because the values from one load are the starting point of the next. The rule behind most cases
 * is that a missing or unusable member keeps the previous value, while a document that is no
 * object resets everything.
 */
#include "engine/config/settings.h"

#include <gtest/gtest.h>

#include "engine/config/engine_config.h"
#include "engine/config/text.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

// Text that does not parse is handed on as a null document, which is how the reset to defaults is
// triggered. The settings are taken and returned by value, so one baseline can serve several cases
// without being changed by them.
EngineSettings Apply(std::u16string_view text, EngineSettings settings = {}) {
  JsonValue document;
  const bool parsed = ParseJsonDocument(text, document);
  ApplySettingsDocument(parsed ? &document : nullptr, settings);
  return settings;
}

TEST(ApplySettingsDocument, EmptyObjectGivesEveryDefault) {
  const EngineSettings s = Apply(u"{}");
  // This is #3498DB with red in the lowest byte.
  EXPECT_EQ(s.segmentColor, 0xDB9834u);
  EXPECT_EQ(s.toggleKey, u"x");
  EXPECT_TRUE(s.toggleKeyName.valid);
  EXPECT_EQ(s.toggleKeyName.vk, 0x58);
  EXPECT_EQ(s.sendDelay, 250);
  EXPECT_EQ(s.keyHold, 60);
  EXPECT_FALSE(s.takeFocus);
  EXPECT_FALSE(s.wheelFollowsPointer);
  EXPECT_TRUE(s.gazeEnabled);
  EXPECT_EQ(s.gazeDwell, 900);
  EXPECT_EQ(s.gazeDllPath, u"");
  EXPECT_TRUE(s.voiceEnabled);
  EXPECT_TRUE(s.voiceGlobal);
  EXPECT_EQ(s.voiceModel, u"vosk-model-small-pl-0.22");
  EXPECT_EQ(s.voiceDllPath, u"");
}

// Each value here differs from its default, so a key that was not read would show up as the
// default. The unknown member must be ignored without disturbing the others.
TEST(ApplySettingsDocument, EveryKeyIsTaken) {
  const EngineSettings s = Apply(
      u"{\"segmentColor\":\"#e74c3c\",\"toggleKey\":\"F9\",\"sendDelay\":100,\"keyHold\":30,\"takeFocus\":true,"
      u"\"wheelFollowsPointer\":true,\"gazeEnabled\":false,\"gazeDwell\":1200,\"gazeDllPath\":\"/opt/t.so\",\"voiceEnabled\":false,"
      u"\"voiceGlobal\":false,\"voiceModel\":\"model-pl\",\"voiceDllPath\":\"/opt/v.so\",\"unknown\":1}");
  EXPECT_EQ(s.segmentColor, 0x3C4CE7u);
  EXPECT_EQ(s.toggleKey, u"F9");
  EXPECT_EQ(s.toggleKeyName.vk, 0x78);
  EXPECT_EQ(s.sendDelay, 100);
  EXPECT_EQ(s.keyHold, 30);
  EXPECT_TRUE(s.takeFocus);
  EXPECT_TRUE(s.wheelFollowsPointer);
  EXPECT_FALSE(s.gazeEnabled);
  EXPECT_EQ(s.gazeDwell, 1200);
  EXPECT_EQ(s.gazeDllPath, u"/opt/t.so");
  EXPECT_FALSE(s.voiceEnabled);
  EXPECT_FALSE(s.voiceGlobal);
  EXPECT_EQ(s.voiceModel, u"model-pl");
  EXPECT_EQ(s.voiceDllPath, u"/opt/v.so");
}

// Numbers lose their fraction and are then limited: sendDelay to 0 to 2000, keyHold to 0 to 1000,
// and gazeDwell to at most 10000. So 12.9 becomes 12, and 1e300, far outside an int, still ends at
// 2000. Values of another kind are not converted: "300" in quotes leaves the default 250. Of a
// member given twice the first counts.
TEST(ApplySettingsDocument, NumbersAreTruncatedAndLimited) {
  const struct {
    std::u16string json;
    int sendDelay, keyHold, gazeDwell;
  } cases[] = {
      {u"{\"sendDelay\":-10}", 0, 60, 900},
      {u"{\"sendDelay\":2500}", 2000, 60, 900},
      {u"{\"sendDelay\":12.9}", 12, 60, 900},
      {u"{\"sendDelay\":\"300\"}", 250, 60, 900},
      {u"{\"sendDelay\":1e300,\"keyHold\":-1e300}", 2000, 0, 900},
      {u"{\"keyHold\":1001}", 250, 1000, 900},
      {u"{\"keyHold\":5,\"keyHold\":7}", 250, 5, 900},
      {u"{\"gazeDwell\":20000}", 250, 60, 10000},
      {u"{\"gazeDwell\":true}", 250, 60, 900},
  };
  for (const auto& c : cases) {
    const EngineSettings s = Apply(c.json);
    SCOPED_TRACE(ToUtf8(c.json));
    EXPECT_EQ(s.sendDelay, c.sendDelay);
    EXPECT_EQ(s.keyHold, c.keyHold);
    EXPECT_EQ(s.gazeDwell, c.gazeDwell);
  }
}

// Booleans are strict: takeFocus 1 is not true and gazeEnabled null is not false. A bad value
// affects its own member only, so the other settings from the baseline have to survive as well.
TEST(ApplySettingsDocument, UnusableValuesKeepThePreviousOnes) {
  EngineSettings previous = Apply(u"{\"segmentColor\":\"#102030\",\"gazeDllPath\":\"/a.so\",\"voiceModel\":\"m\"}");
  for (const std::u16string bad : {u"{\"segmentColor\":\"#12345\"}", u"{\"segmentColor\":5}",
                                   u"{\"voiceModel\":\"\"}", u"{\"takeFocus\":1}", u"{\"gazeEnabled\":null}"}) {
    const EngineSettings s = Apply(bad, previous);
    SCOPED_TRACE(ToUtf8(bad));
    EXPECT_EQ(s.segmentColor, 0x302010u);
    EXPECT_EQ(s.voiceModel, u"m");
    EXPECT_FALSE(s.takeFocus);
    EXPECT_TRUE(s.gazeEnabled);
  }
  // An empty path is a real value that clears the old one, in contrast to an empty voiceModel,
  // which is refused above.
  EXPECT_EQ(Apply(u"{\"gazeDllPath\":\"\"}", previous).gazeDllPath, u"");
}

// Mouse names are valid for ParseKeyName but refused here, so "lmb" leaves x in place just as
// nonsense does. The text and the parsed key have to change together or not at all. The text is
// stored exactly as written: " Home " keeps its spaces while its key resolves to 0x24.
TEST(ApplySettingsDocument, ToggleKeyMustBeAKeyboardKey) {
  const struct {
    std::u16string json;
    std::u16string key;
    uint16_t vk;
  } cases[] = {
      {u"{\"toggleKey\":\"lmb\"}", u"x", 0x58},
      {u"{\"toggleKey\":\"nonsense\"}", u"x", 0x58},
      {u"{\"toggleKey\":\"\"}", u"x", 0x58},
      {u"{\"toggleKey\":7}", u"x", 0x58},
      {u"{\"toggleKey\":\"F9\"}", u"F9", 0x78},
      {u"{\"toggleKey\":\" Home \"}", u" Home ", 0x24},
  };
  for (const auto& c : cases) {
    const EngineSettings s = Apply(c.json);
    SCOPED_TRACE(ToUtf8(c.json));
    EXPECT_EQ(s.toggleKey, c.key);
    EXPECT_EQ(s.toggleKeyName.vk, c.vk);
    EXPECT_TRUE(s.toggleKeyName.valid);
  }
}

// Valid JSON of the wrong kind and broken text have the same effect: all settings return to their
// defaults. This differs from an object that lacks a member, where the previous value stays.
TEST(ApplySettingsDocument, ADocumentThatIsNotAnObjectRestoresTheDefaults) {
  const EngineSettings changed = Apply(u"{\"sendDelay\":5,\"toggleKey\":\"F2\",\"voiceEnabled\":false}");
  for (const std::u16string text : {u"true", u"[1,2]", u"{broken", u""}) {
    const EngineSettings s = Apply(text, changed);
    SCOPED_TRACE(ToUtf8(text));
    EXPECT_EQ(s.sendDelay, 250);
    EXPECT_EQ(s.toggleKey, u"x");
    EXPECT_EQ(s.toggleKeyName.vk, 0x58);
    EXPECT_TRUE(s.voiceEnabled);
  }
}

// The three result members live as long as the test, so a second Load sees what the first one
// left. The folder starts without configuration files, and a test writes just those it wants to
// control.
class LoadEngineConfigTest : public ::testing::Test {
 protected:
  void Load() { LoadEngineConfig(FromUtf8(folder_.path()), settings_, wheels_, voiceCommands_); }
  void Write(const std::string& name, const std::string& bytes) { test::WriteFile(folder_.path() + "/" + name, bytes); }
  test::TempFolder folder_;
  EngineSettings settings_;
  std::vector<Wheel> wheels_;
  std::vector<Action> voiceCommands_;
};

TEST_F(LoadEngineConfigTest, AReloadStartsFromThePreviousValues) {
  Write("config.json", "{\"sendDelay\":100,\"keyHold\":20,\"segmentColor\":\"#010203\"}");
  Load();
  EXPECT_EQ(settings_.sendDelay, 100);
  // sendDelay is absent and the colour is unusable, so both keep the values of the first load,
  // while keyHold moves from 20 to 40.
  Write("config.json", "{\"keyHold\":40,\"segmentColor\":\"bad\"}");
  Load();
  EXPECT_EQ(settings_.sendDelay, 100);
  EXPECT_EQ(settings_.keyHold, 40);
  EXPECT_EQ(settings_.segmentColor, 0x030201u);
  // An empty file is not an object, so this load resets the settings. The last check shows that an
  // existing empty file is also not replaced by the starter file.
  Write("config.json", "");
  Load();
  EXPECT_EQ(settings_.sendDelay, 250);
  EXPECT_EQ(settings_.keyHold, 60);
  EXPECT_EQ(settings_.segmentColor, 0xDB9834u);
  EXPECT_EQ(test::ReadFile(folder_.path() + "/config.json"), "");
}

// Loading a folder without files must already give something to work with: one wheel with eight
// functions, the last pressing the 8 key (0x38), and one voice command. That command begins by
// holding a key and ends with a release, so the order of its steps matters.
TEST_F(LoadEngineConfigTest, AFreshFolderStartsWithTheStarterWheelAndCommand) {
  Load();
  ASSERT_EQ(wheels_.size(), 1u);
  EXPECT_EQ(wheels_[0].name, u"Kolo 1");
  ASSERT_EQ(wheels_[0].actions.size(), 8u);
  EXPECT_EQ(wheels_[0].actions[7].name, u"Funkcja 8");
  ASSERT_EQ(wheels_[0].actions[7].steps.size(), 1u);
  EXPECT_EQ(wheels_[0].actions[7].steps[0].key.vk, 0x38);
  ASSERT_EQ(voiceCommands_.size(), 1u);
  EXPECT_EQ(voiceCommands_[0].name, u"Przełącz okno");
  EXPECT_EQ(voiceCommands_[0].voice, u"przełącz okno");
  ASSERT_EQ(voiceCommands_[0].steps.size(), 3u);
  EXPECT_EQ(voiceCommands_[0].steps[0].kind, StepHold);
  EXPECT_EQ(voiceCommands_[0].steps[2].kind, StepRelease);
}

// An existing file without a usable wheel does not bring the starter wheel back; it gives one
// unnamed wheel with six functions that do nothing. In the third text the empty wheels list still
// takes precedence over the actions beside it, and in the fourth a wheel without functions does
// not count.
TEST_F(LoadEngineConfigTest, WithoutAUsableWheelTheFallbackOfSixEmptyFunctionsIsShown) {
  for (const std::string wheels : {"", "[]", "{\"wheels\":[],\"actions\":[{\"key\":\"a\"}]}",
                                   "{\"wheels\":[{\"name\":\"W\",\"actions\":[]}]}"}) {
    Write("default.json", wheels);
    Load();
    SCOPED_TRACE(wheels);
    ASSERT_EQ(wheels_.size(), 1u);
    EXPECT_EQ(wheels_[0].name, u"");
    ASSERT_EQ(wheels_[0].actions.size(), 6u);
    for (const Action& action : wheels_[0].actions) {
      EXPECT_TRUE(action.name.empty());
      EXPECT_TRUE(action.steps.empty());
      EXPECT_EQ(action.delay, 30);
      EXPECT_FALSE(action.hasColor);
    }
  }
}

TEST_F(LoadEngineConfigTest, VoiceCommandsAreTheFunctionsWithAPhrase) {
  std::string actions;
  // Builds v0 to v29, with a comma before each entry but the first. Only the first 24 are kept, so
  // the last command is v23.
  for (int i = 0; i < 30; ++i) actions += (i ? "," : "") + std::string("{\"voice\":\"v") + std::to_string(i) + "\"}";
  Write("voice.json", "{\"actions\":[" + actions + "]}");
  Load();
  ASSERT_EQ(voiceCommands_.size(), 24u);
  EXPECT_EQ(voiceCommands_[23].voice, u"v23");

  // Commands are gathered across wheels in file order. An absent or empty phrase drops a function
  // even if it has a key, while a phrase without a key is kept with no steps. The count of 2 also
  // shows that the 24 commands of the first load were replaced, not extended.
  Write("voice.json",
        "{\"wheels\":[{\"actions\":[{\"name\":\"no phrase\",\"key\":\"a\"},{\"voice\":\"pierwsza\"}]},"
        "{\"actions\":[{\"voice\":\"\",\"key\":\"b\"},{\"voice\":\"druga\",\"key\":\"c\"}]}]}");
  Load();
  ASSERT_EQ(voiceCommands_.size(), 2u);
  EXPECT_EQ(voiceCommands_[0].voice, u"pierwsza");
  EXPECT_TRUE(voiceCommands_[0].steps.empty());
  EXPECT_EQ(voiceCommands_[1].voice, u"druga");
  EXPECT_EQ(voiceCommands_[1].steps.size(), 1u);
}

}  // namespace
}  // namespace virelo
