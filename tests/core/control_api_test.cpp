/*
 * Runs the engine in this process, drives it through its Overlay functions and compares what they
 * return with the state held in Engine(). Tests put files into the program folder before the
 * start, reload or activation that is to read them; the fixture supplies a config.json with gaze
 * and voice off, which a test may overwrite. Tests that expect a warning pump the event loop until
 * it has come. The status text test starts no engine and sets the state by hand.
 */
#include "engine/core/control_api.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <thread>

#include <string>
#include <utility>
#include <vector>

#include "engine/config/text.h"
#include "engine/core/engine_state.h"
#include "engine/core/status.h"
#include "engine/platform/event_loop.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/engine_start.h"
#include "tests/support/x_test_client.h"

namespace virelo {
namespace {

// Puts a comma before every element but the first. WheelsFile(2, 1) gives the wheels W0 and W1
// with one function each, which has the key a.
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
  ASSERT_TRUE(test::StartEngine());
  ASSERT_EQ(OverlayWheelCount(), 1);
  EXPECT_FALSE(OverlayActivateWheelFile(nullptr));
  EXPECT_FALSE(OverlayActivateWheelFile(FromUtf8(ProgramFile("missing.json")).c_str()));
  // The first is not JSON at all; the second is valid, but neither of its two wheels has a
  // function. Both must be refused alike.
  EXPECT_FALSE(Activate("broken.json", "{\"wheels\": [}"));
  EXPECT_FALSE(Activate("empty.json", "{\"wheels\":[{\"name\":\"A\",\"actions\":[]},{\"actions\":[]}]}"));
  EXPECT_EQ(OverlayWheelCount(), 1);
  EXPECT_EQ(Engine().wheels.at(0).name, u"Kolo 1");
}

TEST_F(ControlApiTest, ActivatingAFileShowsItsFirstWheelAndAReloadKeepsIt) {
  ASSERT_TRUE(test::StartEngine());
  const int phrasesBefore = OverlayVoicePhraseCount();
  // Page 1 and segment 3 differ from the 0 and -1 expected after the activation, so a missing
  // reset would show.
  Engine().wheelView.currentWheel = 1;
  OverlayToggleWheel();
  Engine().wheelView.hoverSegment = 3;
  ASSERT_TRUE(Activate("three.json", WheelsFile(3, 4)));
  EXPECT_EQ(OverlayWheelCount(), 3);
  EXPECT_EQ(Engine().wheelView.currentWheel, 0);
  EXPECT_EQ(Engine().wheelView.hoverSegment, -1);
  EXPECT_TRUE(OverlayIsWheelVisible());
  EXPECT_EQ(Engine().voiceCommands.size(), 1u);

  // Actions at the top level, without a wheels array, make one wheel. The empty function counts as
  // its second one but brings no phrase, so the phrase count grows by 1.
  ASSERT_TRUE(Activate("voiced.json", "{\"actions\":[{\"voice\":\"skacz\"},{}]}"));
  EXPECT_EQ(OverlayVoicePhraseCount(), phrasesBefore + 1);
  EXPECT_EQ(std::u16string(OverlayWheelsFile()), FromUtf8(ProgramFile("voiced.json")));

  Engine().wheelView.currentWheel = 0;
  OverlayReloadConfig();
  EXPECT_EQ(OverlayWheelCount(), 1);
  EXPECT_EQ(Engine().wheels.at(0).actions.size(), 2u);
  EXPECT_EQ(OverlayVoicePhraseCount(), phrasesBefore + 1);
  EXPECT_EQ(std::u16string(OverlayWheelsFile()), FromUtf8(ProgramFile("voiced.json")));
}

// Shared by the tests below. The fixture does not empty it, so a test clears it before the part
// whose warnings it checks.
std::vector<std::u16string> warnings;
void RecordWarning(const char16_t*, const char16_t* text) { warnings.push_back(text); }

TEST_F(ControlApiTest, AFileOfTooManyWheelsIsRefusedWithAWarningAndTheWheelsStay) {
  ASSERT_TRUE(test::StartEngine());
  OverlaySetWarningHandler(RecordWarning);
  ASSERT_TRUE(Activate("three.json", WheelsFile(3, 1)));
  // A hostile file within the size limit: nearly 200,000 wheels of 24 empty functions.
  std::string crowd = "{\"wheels\":[";
  // One empty function here and 23 from the loop make 24. With its comma the wheel takes 86 bytes,
  // so about 195,000 of them fit into 16 MiB.
  const std::string wheel = "{\"actions\":[{}" + [] {
    std::string more;
    for (int i = 1; i < 24; ++i) more += ",{}";
    return more;
  }() + "]}";
  while (crowd.size() + wheel.size() + 3 < 16 * 1024 * 1024) crowd += wheel + ",";
  // The last wheel left a comma behind; the closing bracket takes its place, which keeps the text
  // valid JSON.
  crowd.back() = ']';
  crowd += "}";
  for (const auto& [name, bytes] : {std::pair{"many.json", WheelsFile(1001, 1)}, std::pair{"crowded.json", crowd}}) {
    SCOPED_TRACE(name);
    warnings.clear();
    EXPECT_FALSE(Activate(name, bytes));
    EXPECT_EQ(OverlayWheelCount(), 3);
    ASSERT_TRUE(test::PumpUntil([] { return !warnings.empty(); }));
    EXPECT_EQ(warnings, std::vector<std::u16string>{u"Plik kół „" + FromUtf8(ProgramFile(name)) +
                                                    u"” zawiera więcej niż 1000 kół, a tyle wynosi górna granica. "
                                                    u"Plik nie został wczytany; obecne koła zostają."});
  }
  // Exactly the limit is a file like any other.
  EXPECT_TRUE(Activate("thousand.json", WheelsFile(1000, 1)));
  EXPECT_EQ(OverlayWheelCount(), 1000);
  // This fixture has no destructor that takes the handler away, so the test does it.
  OverlaySetWarningHandler(nullptr);
}

// Within the size limit: 1,000 wheels of 24 functions of 15 steps each, about 15 MB.
std::string HeaviestFile() {
  // One step is 38 bytes, so 15 steps with their commas are 584, a function 607 and a wheel of 24
  // functions 14,605. A thousand wheels come to about 14.6 million bytes, below the 16,777,216 of
  // the size limit.
  std::string steps;
  for (int i = 0; i < 15; ++i) steps += (i ? "," : "") + std::string(R"({"key":"a","action":"click","value":2})");
  std::string functions;
  for (int f = 0; f < 24; ++f) functions += (f ? "," : "") + std::string(R"({"name":"f","steps":[)") + steps + "]}";
  std::string text = "{\"wheels\":[";
  for (int w = 0; w < 1000; ++w) text += (w ? "," : "") + std::string("{\"actions\":[") + functions + "]}";
  return text + "]}";
}

// voice.json in its own layout with 24,000 phrases, far past the phrase limit.
std::string CrowdedVoiceFile() {
  std::string text = "{\"wheels\":[";
  for (int w = 0; w < 1000; ++w) {
    text += (w ? "," : "") + std::string("{\"actions\":[");
    for (int f = 0; f < 24; ++f) {
      // w * 24 + f numbers the phrases without a gap: the last function of wheel 0 gets 23, the
      // first of wheel 1 gets 24 and the very last 23999. No two phrases are equal.
      text += (f ? "," : "") + std::string(R"({"voice":"polecenie )") + std::to_string(w * 24 + f) + "\"}";
    }
    text += "]}";
  }
  return text + "]}";
}

// Counts timer callbacks. They come from the event loop, so a count above 0 after a wait shows
// that the loop was not blocked.
std::atomic<int> ticks{0};
void Tick() { ++ticks; }

TEST_F(ControlApiTest, LargeFilesAreReadAsideWhileTheLoopGoesOnAndTheWheelsStayUntilTheNewOnesAreBuilt) {
  WriteProgramFile("heaviest.json", HeaviestFile());
  WriteProgramFile("voice.json", CrowdedVoiceFile());
  WriteProgramFile("config.json", R"({"gazeEnabled": false, "voiceEnabled": false, "wheelsFile": ")" +
                                      ProgramFile("heaviest.json") + "\"}");
  OverlaySetWarningHandler(RecordWarning);
  warnings.clear();
  // The start holds the hotkey at once; the wheels and phrases come only once the loop runs.
  ASSERT_TRUE(OverlayEngineStart());
  EXPECT_EQ(std::u16string(OverlayToggleKey()), u"x");
  EXPECT_EQ(OverlayWheelCount(), 1);
  EXPECT_FALSE(Engine().configurationTaken);
  const unsigned timer = StartTimer(1, Tick);
  ASSERT_NE(timer, 0u);
  ASSERT_TRUE(test::PumpUntil([] { return Engine().configurationTaken; }, 30000));
  EXPECT_GT(ticks.load(), 0);
  EXPECT_EQ(OverlayWheelCount(), 1000);
  EXPECT_EQ(std::u16string(OverlayWheelsFile()), FromUtf8(ProgramFile("heaviest.json")));
  EXPECT_EQ(Engine().voiceCommands.size(), 0u);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(u"Plik voice.json nie został wczytany"), std::u16string::npos);

  // The panel activates from a thread of its own: the file is read there, taken on this one.
  WriteProgramFile("many.json", WheelsFile(1001, 24));
  WriteProgramFile("three.json", WheelsFile(3, 4));
  // Each row starts from the wheels the one before it left. The refused file comes first and must
  // leave the 1000 in place.
  const struct {
    const char* name;
    bool taken;
    int wheelsAfter;
  } activations[] = {{"many.json", false, 1000}, {"three.json", true, 3}, {"heaviest.json", true, 1000}};
  for (const auto& activation : activations) {
    SCOPED_TRACE(activation.name);
    const int before = OverlayWheelCount();
    const std::u16string path = FromUtf8(ProgramFile(activation.name));
    std::atomic<int> result{-1};
    ticks = 0;
    std::thread panel([&] { result = OverlayActivateWheelFile(path.c_str()) ? 1 : 0; });
    bool onlyWholeWheels = true;
    // The call made in the panel thread is completed on this thread, so the loop must run until
    // result leaves -1; joining first would leave both threads waiting.
    ASSERT_TRUE(test::PumpUntil(
        [&] {
          const int now = OverlayWheelCount();
          // Checked on every pass: the old count or the new one may be seen, but nothing in
          // between.
          onlyWholeWheels = onlyWholeWheels && (now == before || now == activation.wheelsAfter);
          return result.load() != -1;
        },
        30000));
    panel.join();
    EXPECT_GT(ticks.load(), 0);
    EXPECT_TRUE(onlyWholeWheels);
    EXPECT_EQ(result.load(), activation.taken ? 1 : 0);
    EXPECT_EQ(OverlayWheelCount(), activation.wheelsAfter);
  }
  EXPECT_EQ(std::u16string(OverlayWheelsFile()), FromUtf8(ProgramFile("heaviest.json")));
  StopTimer(timer);
  OverlaySetWarningHandler(nullptr);
}

TEST_F(ControlApiTest, TheStartRemovesOnlyOurOwnStaleTemporaries) {
  // old ages the file by two minutes, others gives it to another user, removed is the expected
  // outcome. A file goes only if it is old, ours, and named .virelo- or something.json. followed
  // by exactly six letters or digits; the rows that stay break one of these conditions.
  const struct {
    std::string name;
    bool old, others, removed;
  } files[] = {
      {".virelo-Ab12Cd", true, false, true},       {"config.json.Xy12Zw", true, false, true},
      {"moje koła.json.q1W2e3", true, false, true}, {"config.json.Xy12Zv", false, false, false},
      {".virelo-Ab12Ce", true, true, false},       {".virelo-Ab12C", true, false, false},
      {"config.json.Xy-2Zw", true, false, false},  {".json.Ab12Cd", true, false, false},
      {"notatki.txt", true, false, false},
  };
  // Giving a file to another user needs root. Without it the row for such a file is skipped in the
  // check below.
  const bool root = geteuid() == 0;
  for (const auto& file : files) {
    WriteProgramFile(file.name, "{}");
    if (file.old) {
      // Changed two minutes ago, as a save cut short by a kill before this start.
      const timespec times[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, ProgramFile(file.name).c_str(), times, 0), 0);
    }
    if (file.others && root) ASSERT_EQ(chown(ProgramFile(file.name).c_str(), 65534, 65534), 0);
  }
  // Neither a link nor a folder of such a name is ever removed.
  ASSERT_EQ(symlink("config.json", ProgramFile(".virelo-LinkAa").c_str()), 0);
  ASSERT_EQ(mkdir(ProgramFile("old.json.Folder").c_str(), 0700), 0);
  const timespec old[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
  // Ages the link itself; without the flag the times of its target, config.json, would change. The
  // names of link and folder both end in six letters, so only their kind keeps them from removal.
  ASSERT_EQ(utimensat(AT_FDCWD, ProgramFile(".virelo-LinkAa").c_str(), old, AT_SYMLINK_NOFOLLOW), 0);
  ASSERT_EQ(utimensat(AT_FDCWD, ProgramFile("old.json.Folder").c_str(), old, 0), 0);

  ASSERT_TRUE(test::StartEngine());
  for (const auto& file : files) {
    if (file.others && !root) continue;
    EXPECT_EQ(access(ProgramFile(file.name).c_str(), F_OK) != 0, file.removed) << file.name;
  }
  struct stat facts {};
  EXPECT_EQ(lstat(ProgramFile(".virelo-LinkAa").c_str(), &facts), 0);
  EXPECT_EQ(lstat(ProgramFile("old.json.Folder").c_str(), &facts), 0);
}

TEST_F(ControlApiTest, AReloadMovesTheHotkeyToANewToggleKey) {
  ASSERT_TRUE(test::StartEngine());
  WriteProgramFile("config.json", "{\"toggleKey\": \"F9\", \"gazeEnabled\": false, \"voiceEnabled\": false}");
  OverlayReloadConfig();
  EXPECT_EQ(Engine().settings.toggleKey, u"F9");
  // 0x78 is the Windows virtual-key code of F9, while the 0x78 further down is the X keysym of x.
  // The two number spaces are separate.
  EXPECT_EQ(Engine().settings.toggleKeyName.vk, 0x78);
  EXPECT_EQ(std::u16string(OverlayToggleKey()), u"F9");
  test::XTestClient other(xvfb_.display());
  // A grab succeeds only while no other client holds the key: x has been let go, F9 is held by the
  // engine.
  EXPECT_TRUE(other.GrabKey(other.KeycodeOf(0x78 /* x */)));
  EXPECT_FALSE(other.GrabKey(other.KeycodeOf(0xFFC6 /* F9 */)));
}

TEST_F(ControlApiTest, TheVoiceThreadSeesVoiceGlobalOfEveryLoad) {
  WriteProgramFile("config.json", "{\"voiceGlobal\": false, \"gazeEnabled\": false, \"voiceEnabled\": false}");
  ASSERT_TRUE(test::StartEngine());
  EXPECT_FALSE(Engine().voiceGlobal);
  WriteProgramFile("config.json", "{\"voiceGlobal\": true, \"gazeEnabled\": false, \"voiceEnabled\": false}");
  OverlayReloadConfig();
  EXPECT_TRUE(Engine().voiceGlobal);
}

TEST_F(ControlApiTest, SwitchedOffThreadsReadAsOffFromTheFirstPoll) {
  ASSERT_TRUE(test::StartEngine());
  EXPECT_FALSE(Engine().gazeThread.handle);
  EXPECT_FALSE(Engine().voiceThread.handle);
  EXPECT_EQ(std::u16string(OverlayGazeStatus()), u"wyłączony (gazeEnabled = false)");
  EXPECT_EQ(std::u16string(OverlayVoiceStatus()), u"wyłączony (voiceEnabled = false)");
}

TEST(StatusTexts, EveryValueHasAText) {
  // The two functions read the same number differently: 4 is active for gaze but a missing
  // microphone for voice, whose active value is 5. Numbers without a meaning of their own, such as
  // -1, read as a failed initialisation.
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
  // The text must outlast the next call: a single buffer refilled by each call would make this
  // pointer read as switched off.
  const char16_t* active = OverlayGazeStatus();
  Engine().gazeStatus = 0;
  OverlayGazeStatus();
  EXPECT_EQ(std::u16string(active), u"aktywny");
}

}  // namespace
}  // namespace virelo
