// Tracker libraries that crash or hang, run in virelo-gaze-host: the gaze thread survives them,
// says what happened and starts the helper again after the restart backoff.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <thread>

#include "engine/config/text.h"
#include "engine/core/control_api.h"
#include "engine/core/engine_state.h"
#include "engine/core/restart_backoff.h"
#include "engine/core/status.h"
#include "engine/gaze/gaze_thread.h"
#include "tests/support/standin_tracker_driver.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait_for.h"

namespace virelo {
namespace {

using test::StandInTracker;
using test::WaitFor;

constexpr char16_t kNoLibrary[] = u"brak libtobii_stream_engine.so (zainstaluj oprogramowanie Tobii)";
constexpr char16_t kNoDevice[] = u"nie wykryto urządzenia";
constexpr char16_t kActive[] = u"aktywny";

std::u16string Status() { return OverlayGazeStatus(); }

// A gaze thread against a stand-in in a program folder of its own, with the helper of the build.
struct FaultRun {
  explicit FaultRun(StandInTracker::Build build, int deadlineMs = kGazeWaitDeadlineMs) {
    // The status lives in the one shared engine state, so a value left by an earlier run must be
    // cleared before this run is watched.
    Engine().gazeStatus = GazeOff;
    settings.search.programFolder = FromUtf8(folder.path());
    settings.search.fixedFolders = {};
    settings.hostProgram = FromUtf8(VIRELO_PROGRAM_FOLDER "/virelo-gaze-host");
    settings.waitDeadlineMs = deadlineMs;
    settings.setupDeadlineMs = deadlineMs;
    StandInTracker::InstallInto(folder.path(), build);
  }
  ~FaultRun() {
    tracker.Say("release");
    stop = true;
    if (thread.joinable()) thread.join();
  }
  void Start() {
    thread = std::thread([this] {
      GazeThread(settings, stop);
      // Set only after GazeThread has returned, so true means the run is over and not merely asked
      // to stop.
      ended = true;
    });
  }

  test::TempFolder folder;
  StandInTracker tracker;
  GazeRunSettings settings;
  std::atomic<bool> stop{false}, ended{false};
  std::thread thread;
};

struct Fault {
  const char* name;
  StandInTracker::Build build;
  const char* script;
  // A function that the helper reaches on each start, so that its second call proves a restart.
  const char* calledOnEveryStart;
  const char16_t* status;
};

// Each fault, with deadlines short enough for a test: the status it shows once the helper has
// been started again.
void ExpectStatusAndRestart(std::initializer_list<Fault> faults) {
  for (const Fault& fault : faults) {
    // A fresh run for each fault, so call counts and scripts don't carry over from the one before.
    FaultRun run(fault.build, 300);
    if (*fault.script != '\0') run.tracker.Say(fault.script);
    run.Start();
    ASSERT_TRUE(run.tracker.WaitForCalls(fault.calledOnEveryStart, 2, 10000)) << fault.name;
    // By the second call the first helper has already failed, so this is the status the fault left
    // behind, still shown while the next helper runs.
    EXPECT_EQ(Status(), fault.status) << fault.name;
    EXPECT_FALSE(run.ended) << fault.name << ": the thread keeps trying";
    EXPECT_EQ(run.tracker.Count("tobii_device_reconnect"), 0u) << fault.name << ": a fault is no failed wait";
  }
}

TEST(GazeHostFaults, EachCrashShowsItsStatusAndTheHelperIsStartedAgain) {
  ExpectStatusAndRestart({
      {"abort on load", StandInTracker::Full, "crash load", "load", kNoLibrary},
      {"crash creating the API", StandInTracker::Full, "crash tobii_api_create", "tobii_api_create", kNoLibrary},
      {"crash looking for trackers", StandInTracker::Full, "crash tobii_enumerate_local_device_urls",
       "tobii_enumerate_local_device_urls", kNoDevice},
      {"crash in the wait", StandInTracker::Full, "crash tobii_wait_for_callbacks", "tobii_wait_for_callbacks",
       kNoDevice},
      {"crash processing the callbacks", StandInTracker::Full, "crash tobii_device_process_callbacks",
       "tobii_device_process_callbacks", kNoDevice},
  });
}

TEST(GazeHostFaults, EachHangShowsItsStatusAndTheHelperIsStartedAgain) {
  // The blocking build hangs by itself and needs no script; creating the API is counted because
  // each start passes through it before the wait.
  ExpectStatusAndRestart({
      {"a wait that never returns", StandInTracker::BlockingWait, "", "tobii_api_create", kNoDevice},
      {"a hang creating the API", StandInTracker::Full, "hang tobii_api_create", "tobii_api_create", kNoLibrary},
      {"a hang connecting to the tracker", StandInTracker::Full, "hang tobii_device_create", "tobii_device_create",
       kNoDevice},
  });
}

TEST(GazeHostFaults, AStopWhileTheLibraryHangsInItsSetUpWaitsNoLongerThanAWaitMay) {
  FaultRun run(StandInTracker::Full);
  // Only the wait deadline is short here. The stop must cut the longer set-up deadline down, or
  // the thread would sit out the hang.
  run.settings.setupDeadlineMs = kGazeSetupDeadlineMs;
  run.settings.waitDeadlineMs = 300;
  run.tracker.Say("hang tobii_api_create");
  run.Start();
  ASSERT_TRUE(run.tracker.WaitForCalls("tobii_api_create"));
  run.stop = true;
  EXPECT_TRUE(WaitFor([&] { return run.ended.load(); })) << "the hung helper is killed";
}

TEST(GazeHostFaults, WithoutTheHelperProgramTheRunEndsInAnInitialisationError) {
  FaultRun run(StandInTracker::Full);
  run.settings.hostProgram = FromUtf8(run.folder.path() + "/virelo-gaze-host");
  run.Start();
  ASSERT_TRUE(WaitFor([&] { return run.ended.load(); }));
  EXPECT_EQ(Status(), u"błąd inicjalizacji");
  EXPECT_EQ(run.tracker.Count("tobii_api_create"), 0u);
}

TEST(GazeHostFaults, RestartsFollowTheBackoff) {
  FaultRun run(StandInTracker::Full);
  run.tracker.Say("crash tobii_wait_for_callbacks");
  run.Start();
  // Five starts give four gaps to measure.
  ASSERT_TRUE(run.tracker.WaitForCalls("tobii_api_create", 5, 10000));
  std::vector<int64_t> starts;
  for (const test::TrackerCall& call : run.tracker.Calls()) {
    if (call.function == "tobii_api_create") starts.push_back(call.ms);
  }
  // With a first delay of d, the four gaps must be at least d, 2d, 4d and 8d. Only the lower bound
  // is checked, since a busy machine can make a gap longer.
  uint64_t delay = RestartBackoff::kFirstDelayMs;
  for (size_t i = 1; i < 5; ++i, delay *= 2) {
    // Each start is logged within the millisecond; the delay lies between two of them.
    EXPECT_GE(starts[i] - starts[i - 1], static_cast<int64_t>(delay) - 1) << "restart " << i;
  }
  EXPECT_EQ(Status(), kNoDevice);
}

TEST(GazeHostFaults, AHungLibraryIsNotShownActiveAgainUntilAWaitReturns) {
  FaultRun run(StandInTracker::BlockingWait, 300);
  run.Start();
  ASSERT_TRUE(WaitFor([] { return Status() == kActive; }));
  ASSERT_TRUE(WaitFor([] { return Status() == kNoDevice; }));
  // The restarted helpers subscribe and report active, but their waits hang too.
  const auto subscribed = run.tracker.Count("tobii_gaze_point_subscribe");
  // Two more subscriptions mean that at least one restarted helper has subscribed and then hung,
  // so its claim to be active had time to show if it were believed.
  ASSERT_TRUE(run.tracker.WaitForCalls("tobii_gaze_point_subscribe", subscribed + 2, 10000));
  EXPECT_EQ(Status(), kNoDevice);
  // The library recovers: the next helper's waits return, and the status with them.
  run.tracker.Say("release");
  run.tracker.Say("point 1 0.5 0.25");
  // The point is required as well as the status: 0.5 becomes 5000, which shows that data flows
  // again.
  EXPECT_TRUE(WaitFor([] { return Status() == kActive && Engine().gazeX == 5000; }, 10000));
}

}  // namespace
}  // namespace virelo
