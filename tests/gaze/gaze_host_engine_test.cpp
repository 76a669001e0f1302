// The engine with a tracker library that crashes or hangs: it keeps answering its socket, and its
// status says what happened.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "engine/config/text.h"
#include "engine/core/control_api.h"
#include "engine/core/engine_state.h"
#include "engine/gaze/gaze_thread.h"
#include "engine/platform/file_system.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/engine_process.h"
#include "tests/support/engine_start.h"
#include "tests/support/files.h"
#include "tests/support/run_command.h"
#include "tests/support/standin_tracker_driver.h"
#include "tests/support/wait_for.h"
#include "tests/support/xvfb.h"

namespace virelo {
namespace {

using test::StandInTracker;

constexpr const char* kGazeOn = "{\"gazeEnabled\": true, \"voiceEnabled\": false}";
// A status request that must be answered within a second.
const std::string kStatusWithinASecond = "timeout 1 " + test::SendCommand("status");

// The status's gaze line, e.g. "gaze 3 nie wykryto urządzenia".
std::string GazeLine(const std::string& status) {
  const size_t start = status.find("gaze ");
  if (start == std::string::npos) return "";
  return status.substr(start, status.find('\n', start) - start);
}

TEST(GazeHostEngineProcess, TheEngineOutlivesALibraryThatCrashes) {
  test::XvfbServer xvfb;
  test::ScopedDisplay display(xvfb);
  const struct {
    const char* script;
    const char* calledOnEveryStart;
    const char* gazeLine;
  } cases[] = {
      {"crash load", "load", "gaze 2 brak libtobii_stream_engine.so (zainstaluj oprogramowanie Tobii)"},
      {"crash tobii_wait_for_callbacks", "tobii_wait_for_callbacks", "gaze 3 nie wykryto urządzenia"},
  };
  for (const auto& c : cases) {
    StandInTracker tracker;
    tracker.Say(c.script);
    test::EngineProcess engine({{"config.json", kGazeOn},
                                {"libtobii_stream_engine.so", test::ReadFile(StandInTracker::LibraryFile(StandInTracker::Full))}});
    // Asked throughout the first start and three restarts.
    std::string last;
    do {
      const test::CommandRun status = test::RunCommand(kStatusWithinASecond);
      ASSERT_EQ(status.exitCode, 0) << c.script << ": the engine is gone or did not answer within a second";
      last = GazeLine(status.output);
    } while (tracker.Count(c.calledOnEveryStart) < 4);
    EXPECT_EQ(last, c.gazeLine) << c.script;
  }
}

class GazeHostEngineTest : public test::EngineTest {
 protected:
  GazeHostEngineTest() {
    std::filesystem::copy_file(VIRELO_PROGRAM_FOLDER "/virelo-gaze-host", folder_.path() + "/virelo-gaze-host");
    Engine().programFolder = FromUtf8(folder_.path());
  }
  ~GazeHostEngineTest() override {
    tracker_.Say("release");
    if (Engine().engineStarted) OverlayEngineStop();
  }

  StandInTracker tracker_;
};

TEST_F(GazeHostEngineTest, AWaitThatNeverReturnsBecomesNoDeviceWhileTheEngineKeepsAnswering) {
  StandInTracker::InstallInto(folder_.path(), StandInTracker::BlockingWait);
  WriteProgramFile("config.json", kGazeOn);
  // The engine's own run, with a deadline short enough for a test.
  GazeRunSettings settings;
  settings.search.programFolder = Engine().programFolder;
  settings.hostProgram = JoinPath(Engine().programFolder, u"virelo-gaze-host");
  settings.waitDeadlineMs = 300;
  Engine().gazeBody = [settings](const std::atomic<bool>& stop) { GazeThread(settings, stop); };
  ASSERT_TRUE(test::StartEngine());

  std::set<std::string> seen;
  std::string last;
  // The first helper and two restarted ones, each hanging in its first wait.
  do {
    const test::CommandRun status = test::RunCommandPumping(kStatusWithinASecond);
    ASSERT_EQ(status.exitCode, 0) << "no answer within a second";
    last = GazeLine(status.output);
    seen.insert(last);
  } while (tracker_.Count("tobii_gaze_point_subscribe") < 3);
  EXPECT_EQ(last, "gaze 3 nie wykryto urządzenia");
  for (const std::string& line : seen) {
    EXPECT_TRUE(line == "gaze 1 szukanie urządzenia…" || line == "gaze 4 aktywny" ||
                line == "gaze 3 nie wykryto urządzenia")
        << line;
  }
  EXPECT_EQ(OverlayGazeStatus(), std::u16string(u"nie wykryto urządzenia"));
}

}  // namespace
}  // namespace virelo
