#include "engine/core/control_api.h"

#include <gtest/gtest.h>

#include "engine/config/text.h"
#include "engine/core/engine_state.h"
#include "engine/core/status.h"
#include "tests/support/engine_fixture.h"

namespace virelo {
namespace {

std::string WheelsFile(int wheels, int functionsEach) {
  std::string text = "{\"wheels\":[";
  for (int w = 0; w < wheels; ++w) {
    text += (w ? "," : "") + std::string("{\"name\":\"W") + std::to_string(w) + "\",\"actions\":[";
    for (int f = 0; f < functionsEach; ++f) text += (f ? "," : "") + std::string("{\"key\":\"a\"}");
    text += "]}";
  }
  return text + "]}";
}

class ControlApiTest : public test::EngineTest {
 protected:
  ControlApiTest() {
    WriteProgramFile("config.json", "{\"gazeEnabled\": false, \"voiceEnabled\": false}");
  }
  bool Activate(const std::string& name, const std::string& bytes) {
    WriteProgramFile(name, bytes);
    return OverlayActivateWheelFile(FromUtf8(ProgramFile(name)).c_str());
  }
};

TEST_F(ControlApiTest, ActivatingAFileWithoutUsableWheelsChangesNothing) {
  ASSERT_TRUE(OverlayEngineStart());
  ASSERT_EQ(OverlayWheelCount(), 1);
  EXPECT_FALSE(OverlayActivateWheelFile(nullptr));
  EXPECT_FALSE(OverlayActivateWheelFile(FromUtf8(ProgramFile("missing.json")).c_str()));
  EXPECT_FALSE(Activate("broken.json", "{\"wheels\": [}"));
  EXPECT_FALSE(Activate("empty.json", "{\"wheels\":[{\"name\":\"A\",\"actions\":[]},{\"actions\":[]}]}"));
  EXPECT_EQ(OverlayWheelCount(), 1);
  EXPECT_EQ(Engine().wheels.at(0).name, u"Kolo 1");
}

TEST_F(ControlApiTest, ActivatingAFileShowsItsFirstWheelAndAReloadBringsDefaultBack) {
  ASSERT_TRUE(OverlayEngineStart());
  const int phrasesBefore = OverlayVoicePhraseCount();
  Engine().wheelView.currentWheel = 1;
  OverlayToggleWheel();
  Engine().wheelView.hoverSegment = 3;
  ASSERT_TRUE(Activate("three.json", WheelsFile(3, 4)));
  EXPECT_EQ(OverlayWheelCount(), 3);
  EXPECT_EQ(Engine().wheelView.currentWheel, 0);
  EXPECT_EQ(Engine().wheelView.hoverSegment, -1);
  EXPECT_TRUE(OverlayIsWheelVisible());
  EXPECT_EQ(Engine().voiceCommands.size(), 1u);

  ASSERT_TRUE(Activate("voiced.json", "{\"actions\":[{\"voice\":\"skacz\"},{}]}"));
  EXPECT_EQ(OverlayVoicePhraseCount(), phrasesBefore + 1);

  Engine().wheelView.currentWheel = 0;
  OverlayReloadConfig();
  EXPECT_EQ(OverlayWheelCount(), 1);
  EXPECT_EQ(Engine().wheels.at(0).name, u"Kolo 1");
  EXPECT_EQ(OverlayVoicePhraseCount(), phrasesBefore);
}

TEST_F(ControlApiTest, AReloadChangesTheToggleKeyNameButNotTheHotkey) {
  ASSERT_TRUE(OverlayEngineStart());
  WriteProgramFile("config.json", "{\"toggleKey\": \"F9\", \"gazeEnabled\": false, \"voiceEnabled\": false}");
  OverlayReloadConfig();
  EXPECT_EQ(Engine().settings.toggleKey, u"F9");
  EXPECT_EQ(Engine().settings.toggleKeyName.vk, 0x78);
  test::XTestClient other(xvfb_.display());
  EXPECT_FALSE(other.GrabKey(other.KeycodeOf(0x78 /* x */)));
}

TEST_F(ControlApiTest, TheVoiceThreadSeesVoiceGlobalOfEveryLoad) {
  WriteProgramFile("config.json", "{\"voiceGlobal\": false, \"gazeEnabled\": false, \"voiceEnabled\": false}");
  ASSERT_TRUE(OverlayEngineStart());
  EXPECT_FALSE(Engine().voiceGlobal);
  WriteProgramFile("config.json", "{\"voiceGlobal\": true, \"gazeEnabled\": false, \"voiceEnabled\": false}");
  OverlayReloadConfig();
  EXPECT_TRUE(Engine().voiceGlobal);
}

TEST_F(ControlApiTest, SwitchedOffThreadsReadAsOffFromTheFirstPoll) {
  ASSERT_TRUE(OverlayEngineStart());
  EXPECT_FALSE(Engine().gazeThread.handle);
  EXPECT_FALSE(Engine().voiceThread.handle);
  EXPECT_EQ(std::u16string(OverlayGazeStatus()), u"wyłączony (gazeEnabled = false)");
  EXPECT_EQ(std::u16string(OverlayVoiceStatus()), u"wyłączony (voiceEnabled = false)");
}

TEST(StatusTexts, EveryValueHasAText) {
  const struct {
    int value;
    std::u16string gaze, voice;
  } cases[] = {
      {0, u"wyłączony (gazeEnabled = false)", u"wyłączony (voiceEnabled = false)"},
      {1, u"szukanie urządzenia…", u"ładowanie modelu…"},
      {2, u"brak libtobii_stream_engine.so (zainstaluj oprogramowanie Tobii)", u"brak libvosk.so"},
      {3, u"nie wykryto urządzenia", u"brak katalogu modelu języka"},
      {4, u"aktywny", u"brak mikrofonu"},
      {5, u"błąd inicjalizacji", u"aktywny"},
      {6, u"błąd inicjalizacji", u"błąd inicjalizacji"},
      {7, u"błąd inicjalizacji", u"błąd biblioteki rozpoznawania mowy"},
      {8, u"błąd inicjalizacji", u"błąd inicjalizacji"},
      {-1, u"błąd inicjalizacji", u"błąd inicjalizacji"},
  };
  for (const auto& c : cases) {
    Engine().gazeStatus = c.value;
    Engine().voiceStatus = c.value;
    EXPECT_EQ(std::u16string(OverlayGazeStatus()), c.gaze) << c.value;
    EXPECT_EQ(std::u16string(OverlayVoiceStatus()), c.voice) << c.value;
  }
  Engine().gazeStatus = 4;
  const char16_t* active = OverlayGazeStatus();
  Engine().gazeStatus = 0;
  OverlayGazeStatus();
  EXPECT_EQ(std::u16string(active), u"aktywny");
}

}  // namespace
}  // namespace virelo
