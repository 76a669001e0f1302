// virelo-engine run from a program folder that holds the stand-in tracker: the gaze steers the
// wheel and a resting gaze chooses, as another program on the desktop sees it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/output_line.h"
#include "tests/support/input_recorder.h"
#include "tests/support/physical_mouse.h"
#include "tests/support/standin_tracker_driver.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_test_client.h"
#include "tests/support/xvfb.h"
#include "tests/support/wait_for.h"

extern char** environ;

namespace virelo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::StandInTracker;

constexpr xcb_keysym_t kKeysymA = 0x61, kKeysymB = 0x62, kKeysymC = 0x63, kToggleKey = 0x78;
// One wheel of four functions pressing a, b, c and d, clockwise from twelve o'clock.
constexpr const char* kWheel =
    "{\"wheels\":[{\"name\":\"A\",\"actions\":[{\"key\":\"a\"},{\"key\":\"b\"},{\"key\":\"c\"},{\"key\":\"d\"}]}]}";

// The middles of segments 0 and 2 in wheel window pixels, 135 px from the centre (294, 230).
constexpr int kSegment0X = 389, kSegment0Y = 135, kSegment2X = 199, kSegment2Y = 325;

using virelo::test::WaitFor;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class GazeEndToEndTest : public ::testing::Test {
 protected:
  GazeEndToEndTest() {
    for (const char* file : {"virelo-engine", "libvirelo-engine.so", "virelo-gaze-host"}) {
      fs::copy_file(fs::path(VIRELO_PROGRAM_FOLDER) / file, fs::path(folder_.path()) / file);
    }
    test::WriteFile(folder_.path() + "/default.json", kWheel);
  }
  ~GazeEndToEndTest() override {
    if (output_ >= 0) close(output_);
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 500 && waitpid(pid_, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(10ms);
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  void Run(int gazeDwell, const std::vector<std::string>& extraEnvironment = {}) {
    test::WriteFile(folder_.path() + "/config.json", "{\"gazeEnabled\": true, \"voiceEnabled\": false, \"sendDelay\": 20, "
                                                     "\"gazeDwell\": " + std::to_string(gazeDwell) + "}");
    std::vector<std::string> environment(extraEnvironment);
    for (char** entry = environ; *entry != nullptr; ++entry) environment.push_back(*entry);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string program = folder_.path() + "/virelo-engine";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    int output[2];
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    output_ = output[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    ASSERT_EQ(spawned, 0);
  }
  // Shows the wheel with the hotkey once the tracker is subscribed.
  void ShowWheel() {
    ASSERT_TRUE(tracker_.WaitForCalls("tobii_gaze_point_subscribe"));
    ASSERT_TRUE(WaitFor([&] { return client_.WindowsOfClass("RadialOverlayWheel").size() == 1; }));
    const xcb_keycode_t toggle = client_.KeycodeOf(kToggleKey);
    // The engine holds its hotkey before it says it runs; a probe of the key before then could
    // take it from the engine for the moment the engine asks for it.
    ASSERT_TRUE(test::WaitForLineOn(output_, "virelo-engine running"));
    ASSERT_TRUE(WaitFor([&] { return !client_.KeyIsFree(toggle); })) << "the engine holds the toggle key";
    client_.FakeKey(toggle, true);
    client_.FakeKey(toggle, false);
    ASSERT_TRUE(WaitFor([&] { return WheelWindow().mapped; }));
  }
  test::WindowFacts WheelWindow() { return client_.WindowsOfClass("RadialOverlayWheel").at(0); }
  // A script line that puts the gaze on that pixel of the wheel window (the screen is the
  // primary monitor, 1920 x 1080 at the origin).
  std::string GazeAt(int valid, int windowX, int windowY) {
    const test::WindowFacts wheel = WheelWindow();
    char line[96];
    std::snprintf(line, sizeof line, "point %d %.6f %.6f", valid, (wheel.x + windowX) / 1920.0,
                  (wheel.y + windowY) / 1080.0);
    return line;
  }
  // Waits until the stand-in has delivered points of that validity from time since on for at least forMs.
  bool WaitForDeliveries(int valid, int64_t since, int64_t forMs) {
    const std::string delivered = "device=ok point=" + std::to_string(valid);
    return WaitFor([&] {
      int64_t first = -1, last = -1;
      for (const auto& call : tracker_.Calls()) {
        if (call.function != "tobii_device_process_callbacks" || call.arguments != delivered || call.ms < since) continue;
        if (first < 0) first = call.ms;
        last = call.ms;
      }
      return first >= 0 && last - first >= forMs;
    }, 10000);
  }
  std::string Key(char sign, xcb_keysym_t keysym) {
    return sign + std::string("k") + std::to_string(client_.KeycodeOf(keysym));
  }

  test::XvfbServer xvfb_;
  test::ScopedDisplay display_{xvfb_};
  test::TempFolder folder_;
  StandInTracker tracker_;
  test::XTestClient client_{xvfb_.display()};
  test::InputRecorder recorder_{xvfb_.display()};
  pid_t pid_ = -1;
  int output_ = -1;
};

TEST_F(GazeEndToEndTest, ARestingGazeOnASegmentRunsItsFunction) {
  StandInTracker::InstallInto(folder_.path());
  Run(400);
  ShowWheel();
  tracker_.Say(GazeAt(1, kSegment2X, kSegment2Y));
  ASSERT_EQ(recorder_.WaitFor(2).size(), 2u);
  EXPECT_EQ(test::Describe(recorder_.WaitFor(2)), (std::vector<std::string>{Key('+', kKeysymC), Key('-', kKeysymC)}));
  EXPECT_FALSE(WheelWindow().mapped);
  const auto subscribe = tracker_.First("tobii_api_create");
  EXPECT_EQ(subscribe.arguments, "alloc=none log=none from=" + folder_.path() + "/libtobii_stream_engine.so");
}

TEST_F(GazeEndToEndTest, InvalidPointsForMoreThan250MsStopTheGazeSteering) {
  StandInTracker::InstallInto(folder_.path());
  Run(10000);  // no dwell completes within the test
  ShowWheel();
  tracker_.Say(GazeAt(1, kSegment2X, kSegment2Y));
  ASSERT_TRUE(WaitForDeliveries(1, 0, 400)) << "the cursor has reached the middle of segment 2";
  // The tracker loses the eyes: its points turn invalid, still pointing at segment 2.
  tracker_.Say(GazeAt(0, kSegment2X, kSegment2Y));
  ASSERT_TRUE(WaitForDeliveries(0, 0, 300));
  // The real mouse takes the cursor from there into segment 1 (from the centre, this motion
  // would end in segment 0). Steering gaze would take it back to segment 2 once the mouse has
  // been still for 700 ms.
  test::PhysicalMouse mouse(xvfb_.display());
  mouse.Move(190, -20);
  const int64_t moved = NowMs();
  ASSERT_TRUE(WaitForDeliveries(0, moved, 1200));
  mouse.Button(1, true);
  mouse.Button(1, false);
  ASSERT_EQ(recorder_.WaitFor(2).size(), 2u);
  EXPECT_EQ(test::Describe(recorder_.WaitFor(2)), (std::vector<std::string>{Key('+', kKeysymB), Key('-', kKeysymB)}));
}

TEST_F(GazeEndToEndTest, TheSystemSearchFindsALibraryOnTheLibraryPath) {
  test::TempFolder libraries;
  StandInTracker::InstallInto(libraries.path());
  Run(400, {"LD_LIBRARY_PATH=" + libraries.path()});
  ASSERT_TRUE(tracker_.WaitForCalls("tobii_gaze_point_subscribe"));
  EXPECT_EQ(tracker_.First("tobii_api_create").arguments,
            "alloc=none log=none from=" + libraries.path() + "/libtobii_stream_engine.so");
  ShowWheel();
  tracker_.Say(GazeAt(1, kSegment0X, kSegment0Y));
  ASSERT_EQ(recorder_.WaitFor(2).size(), 2u);
  EXPECT_EQ(test::Describe(recorder_.WaitFor(2)), (std::vector<std::string>{Key('+', kKeysymA), Key('-', kKeysymA)}));
}

TEST_F(GazeEndToEndTest, TheProgramFolderComesBeforeTheLibraryPath) {
  test::TempFolder libraries;
  StandInTracker::InstallInto(libraries.path());
  StandInTracker::InstallInto(folder_.path());
  Run(400, {"LD_LIBRARY_PATH=" + libraries.path()});
  ASSERT_TRUE(tracker_.WaitForCalls("tobii_gaze_point_subscribe"));
  EXPECT_EQ(tracker_.First("tobii_api_create").arguments,
            "alloc=none log=none from=" + folder_.path() + "/libtobii_stream_engine.so");
  EXPECT_EQ(tracker_.Count("tobii_api_create"), 1u);
}

}  // namespace
}  // namespace virelo
