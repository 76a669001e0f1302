// The gaze thread as the engine starts, reloads and stops it, with the stand-in tracker in the
// program folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/config/text.h"
#include "engine/core/control_api.h"
#include "engine/core/engine_state.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/engine_start.h"
#include "tests/support/standin_tracker_driver.h"
#include "tests/support/wait_for.h"

namespace virelo {
namespace {

using namespace std::chrono_literals;
using test::StandInTracker;

using virelo::test::WaitFor;

// Copied into a string so that == compares the text.
std::u16string Status() { return OverlayGazeStatus(); }

class GazeEngineTest : public test::EngineTest {
 protected:
  // The stand-in is installed where the engine looks for its libraries, beside the helper.
  GazeEngineTest() {
    std::filesystem::copy_file(VIRELO_PROGRAM_FOLDER "/virelo-gaze-host", folder_.path() + "/virelo-gaze-host");
    Engine().programFolder = FromUtf8(folder_.path());
  }
  // The order matters: a blocked wait is released first, or the stop would run into its time limit
  // and leave the run going. The wait at the end covers a run that an earlier stop gave up on;
  // latest is null when no gaze thread was ever started.
  ~GazeEngineTest() override {
    // No run may outlive the test process's engine state.
    tracker_.Say("release");
    if (Engine().engineStarted) OverlayEngineStop();
    if (Engine().gazeThread.latest) WaitFor([&] { return RunEnded(); });
  }
  void Start(StandInTracker::Build build) {
    StandInTracker::InstallInto(folder_.path(), build);
    Configure(true);
    ASSERT_TRUE(test::StartEngine());
    ASSERT_TRUE(WaitFor([] { return Status() == u"aktywny"; }));
  }
  void Configure(bool gaze) {
    WriteProgramFile("config.json", std::string("{\"voiceEnabled\": false, \"gazeEnabled\": ") +
                                        (gaze ? "true" : "false") + "}");
  }
  // Reloads with gaze switched so; the milliseconds the reload took.
  int64_t Reload(bool gaze) {
    Configure(gaze);
    // Taken after the file is written, so the reload alone is measured.
    const auto before = std::chrono::steady_clock::now();
    OverlayReloadConfig();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before).count();
  }
  bool RunEnded() {
    // latest still refers to the run after a timed out stop has emptied handle, which is how a
    // test can follow a run the slot gave up. It must not be null here, so a thread must have been
    // started before.
    const auto& run = Engine().gazeThread.latest;
    std::lock_guard lock(run->mutex);
    return run->finished;
  }

  StandInTracker tracker_;
};

TEST_F(GazeEngineTest, TheStopEndsTheRunWithinItsWait) {
  Start(StandInTracker::Full);
  // Makes sure the run has reached its wait loop, so the stop has to end it from there.
  ASSERT_TRUE(tracker_.WaitForCalls("tobii_wait_for_callbacks"));
  OverlayEngineStop();
  EXPECT_TRUE(RunEnded());
  EXPECT_EQ(tracker_.Count("tobii_api_destroy"), 1u);
  EXPECT_EQ(Status(), u"aktywny") << "the engine's stop leaves the status as it was";
}

TEST_F(GazeEngineTest, AReloadSwitchesGazeOffAndOnAgain) {
  Start(StandInTracker::Full);
  Reload(false);
  EXPECT_EQ(Status(), u"wyłączony (gazeEnabled = false)");
  EXPECT_TRUE(RunEnded());
  EXPECT_EQ(tracker_.Count("tobii_device_destroy"), 1u);
  // Switching off what is already off does nothing, so the count of created APIs stays at 1.
  Reload(false);
  EXPECT_EQ(tracker_.Count("tobii_api_create"), 1u);

  Reload(true);
  EXPECT_TRUE(WaitFor([] { return Status() == u"aktywny"; }));
  EXPECT_EQ(tracker_.Count("tobii_api_create"), 2u);
  Reload(true);
  EXPECT_EQ(tracker_.Count("tobii_api_create"), 2u) << "a running thread is left alone";
}

TEST_F(GazeEngineTest, AStopGivesUpOnAWaitThatBlocksAfter1500Ms) {
  Start(StandInTracker::BlockingWait);
  const auto before = std::chrono::steady_clock::now();
  OverlayEngineStop();
  // 50 ms below the 1500 ms limit, as slack for timing.
  EXPECT_GE(std::chrono::steady_clock::now() - before, 1450ms);
  EXPECT_FALSE(Engine().gazeThread.handle);
  EXPECT_FALSE(RunEnded());
  // The run is still stuck inside the library call, so its cleanup has not begun.
  EXPECT_EQ(tracker_.Count("tobii_api_destroy"), 0u);

  // Released, the run sees its stop and cleans up by itself.
  tracker_.Say("release");
  EXPECT_TRUE(tracker_.WaitForCalls("tobii_api_destroy"));
  EXPECT_TRUE(WaitFor([&] { return RunEnded(); }));
}

TEST_F(GazeEngineTest, ARunThatOutlivedItsStopNeverOverwritesANewerStatus) {
  Start(StandInTracker::BlockingWait);
  // The reload stops the old run itself and so takes the whole stop wait.
  EXPECT_GE(Reload(false), 1450);
  EXPECT_EQ(Status(), u"wyłączony (gazeEnabled = false)");
  // The old run's wait now fails, which would mean "no device"; it was stopped, so it says nothing.
  tracker_.Say("result tobii_wait_for_callbacks 5");
  tracker_.Say("release");
  ASSERT_TRUE(tracker_.WaitForCalls("tobii_api_destroy"));
  ASSERT_TRUE(WaitFor([&] { return RunEnded(); }));
  // No reconnect was tried, so the run looked at its stop request before acting on the failed
  // wait.
  EXPECT_EQ(tracker_.Count("tobii_device_reconnect"), 0u);
  EXPECT_EQ(Status(), u"wyłączony (gazeEnabled = false)");
}

TEST_F(GazeEngineTest, ARunQueuedBehindAnOldOneIsSearchingAtOnce) {
  Start(StandInTracker::BlockingWait);
  Reload(false);
  Reload(true);
  // The queued body has not run yet, so this status must come from the start itself and not from
  // the new run.
  EXPECT_EQ(Status(), u"szukanie urządzenia…");
  EXPECT_EQ(tracker_.Count("tobii_api_create"), 1u) << "the new run waits for the old one";
  tracker_.Say("release");
  ASSERT_TRUE(tracker_.WaitForCalls("tobii_api_create", 2));
  const auto calls = tracker_.SetupCalls();
  // The first four calls set up the old run, the next three take it down, and the eighth is the
  // new run's create that was waited for above. Any overlap would put that create earlier.
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 8),
            (std::vector<std::string>{"tobii_api_create", "tobii_enumerate_local_device_urls", "tobii_device_create",
                                      "tobii_gaze_point_subscribe", "tobii_gaze_point_unsubscribe",
                                      "tobii_device_destroy", "tobii_api_destroy", "tobii_api_create"}));
  EXPECT_TRUE(WaitFor([] { return Status() == u"aktywny"; }));
}

TEST_F(GazeEngineTest, GazeSwitchedOffStartsNoThread) {
  // The library is there to be found, so the missing create call below is due to the setting
  // alone.
  StandInTracker::InstallInto(folder_.path());
  Configure(false);
  ASSERT_TRUE(test::StartEngine());
  EXPECT_EQ(Status(), u"wyłączony (gazeEnabled = false)");
  EXPECT_FALSE(Engine().gazeThread.handle);
  EXPECT_EQ(tracker_.Count("tobii_api_create"), 0u);
}

}  // namespace
}  // namespace virelo
