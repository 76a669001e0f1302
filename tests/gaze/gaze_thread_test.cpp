// One run of the gaze thread against the stand-in tracker library, which the helper program loads.
#include "engine/gaze/gaze_thread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/config/text.h"
#include "engine/core/control_api.h"
#include "engine/core/engine_state.h"
#include "engine/core/status.h"
#include "tests/support/standin_tracker_driver.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait_for.h"

namespace virelo {
namespace {

using namespace std::chrono_literals;
using test::StandInTracker;
using Calls = std::vector<std::string>;

using virelo::test::WaitFor;

std::u16string StatusText() { return OverlayGazeStatus(); }

// A gaze thread on its own program folder, no fixed folders, and a fresh stand-in.
struct GazeRun {
  explicit GazeRun(std::optional<StandInTracker::Build> build = StandInTracker::Full) {
    // The engine state is shared by the whole process, so a status left by an earlier run is
    // cleared before the thread exists. Otherwise a wait for that status could be satisfied by the
    // old value.
    Engine().gazeStatus = GazeOff;
    settings.search.programFolder = FromUtf8(folder.path());
    settings.search.fixedFolders = {};
    settings.search.fixedFolderOwner = getuid();
    settings.hostProgram = FromUtf8(VIRELO_PROGRAM_FOLDER "/virelo-gaze-host");
    // Without a build the folder stays empty, which is how a machine with no library is played.
    if (build) StandInTracker::InstallInto(folder.path(), *build);
  }
  // Runs on an early return from a failed ASSERT too. Destroying a std::thread that is still
  // joinable ends the whole process, so the join must happen here at the latest.
  ~GazeRun() { Stop(); }
  void Start() {
    // The thread works on this object's settings and flags through the captured pointer, so the
    // object has to stay where it is until Stop has joined. The ended flag is set after GazeThread
    // returns, which tells a run that gave up from one that is still looping.
    thread = std::thread([this] {
      GazeThread(settings, stop);
      ended = true;
    });
  }
  // May be called twice: after the first join the thread is no longer joinable, so the call from
  // the destructor does nothing more.
  void Stop() {
    stop = true;
    if (thread.joinable()) thread.join();
  }
  bool WaitForStatus(int status) { return WaitFor([&] { return Engine().gazeStatus == status; }); }

  test::TempFolder folder;
  StandInTracker tracker;
  GazeRunSettings settings;
  std::atomic<bool> stop{false}, ended{false};
  std::thread thread;
};

const std::string kCreate = "tobii_api_create", kEnumerate = "tobii_enumerate_local_device_urls",
                  kDeviceCreate = "tobii_device_create", kSubscribe = "tobii_gaze_point_subscribe",
                  kUnsubscribe = "tobii_gaze_point_unsubscribe", kDeviceDestroy = "tobii_device_destroy",
                  kApiDestroy = "tobii_api_destroy", kWait = "tobii_wait_for_callbacks",
                  kProcess = "tobii_device_process_callbacks", kReconnect = "tobii_device_reconnect";

// A failure during setup undoes just what had succeeded before it, in reverse order. When the
// device cannot be created, for example, the API is destroyed but no device is; when the
// subscription fails, the device goes first and then the API, with no unsubscribe.
TEST(GazeThread, EveryStatusARunCanEndIn) {
  const struct {
    const char* name;
    std::optional<StandInTracker::Build> build;
    std::vector<std::string> script;
    std::u16string status;
    // Setup calls in their expected order. For the working case this is the list before the stop,
    // and the teardown is added to it below.
    Calls calls;
  } cases[] = {
      {"no library", std::nullopt, {}, u"brak libtobii_stream_engine.so (zainstaluj oprogramowanie Tobii)", {}},
      {"a needed function missing", StandInTracker::WithoutNeeded, {}, u"błąd inicjalizacji", {}},
      {"no tracker", StandInTracker::Full, {"urls"}, u"nie wykryto urządzenia", {kCreate, kEnumerate, kApiDestroy}},
      {"the API fails", StandInTracker::Full, {"result tobii_api_create 2"}, u"błąd inicjalizacji", {kCreate}},
      {"the device fails",
       StandInTracker::Full,
       {"result tobii_device_create 5"},
       u"błąd inicjalizacji",
       {kCreate, kEnumerate, kDeviceCreate, kApiDestroy}},
      {"the subscription fails",
       StandInTracker::Full,
       {"result tobii_gaze_point_subscribe 3"},
       u"błąd inicjalizacji",
       {kCreate, kEnumerate, kDeviceCreate, kSubscribe, kDeviceDestroy, kApiDestroy}},
      {"working", StandInTracker::Full, {}, u"aktywny", {kCreate, kEnumerate, kDeviceCreate, kSubscribe}},
  };
  for (const auto& c : cases) {
    GazeRun run(c.build);
    for (const std::string& line : c.script) run.tracker.Say(line);
    run.Start();
    // Two ways out are needed: a working run does not end by itself, and a failed run that ended
    // with the wrong status would otherwise wait until the time limit. The status is therefore
    // compared again afterwards.
    ASSERT_TRUE(WaitFor([&] { return run.ended || StatusText() == c.status; })) << c.name;
    EXPECT_EQ(StatusText(), c.status) << c.name;
    if (c.status == u"aktywny") {
      EXPECT_FALSE(run.ended) << c.name;
      run.Stop();
      EXPECT_EQ(StatusText(), c.status) << "the stop leaves the status to its caller";
      Calls stopped = c.calls;
      stopped.insert(stopped.end(), {kUnsubscribe, kDeviceDestroy, kApiDestroy});
      EXPECT_EQ(run.tracker.SetupCalls(), stopped) << c.name;
    } else {
      // The status can show before the thread has finished its teardown, so the calls are read
      // after the join.
      run.thread.join();
      EXPECT_EQ(run.tracker.SetupCalls(), c.calls) << c.name;
    }
  }
}

TEST(GazeThread, CallsTheLibraryAsItsInterfaceSays) {
  GazeRun run;
  // Two addresses, so that the device call shows which one is taken. The first is expected.
  run.tracker.Say("urls tobii-ttp://first tobii-ttp://second");
  run.Start();
  // A second wait shows that the loop has come round once, so the processing that follows the
  // first wait is on record too.
  ASSERT_TRUE(run.tracker.WaitForCalls(kWait, 2));
  // The unsubscribe and both destroy calls are made during the stop, so their arguments can be
  // checked after it.
  run.Stop();
  const std::string folder = run.folder.path();
  EXPECT_EQ(run.tracker.First(kCreate).arguments, "alloc=none log=none from=" + folder + "/libtobii_stream_engine.so");
  EXPECT_EQ(run.tracker.First(kEnumerate).arguments, "api=ok zeroed=256");
  EXPECT_EQ(run.tracker.First(kDeviceCreate).arguments, "api=ok url=tobii-ttp://first field=1");
  EXPECT_EQ(run.tracker.First(kSubscribe).arguments, "device=ok callback=set user=none");
  EXPECT_EQ(run.tracker.First(kWait).arguments, "count=1 device=ok");
  EXPECT_EQ(run.tracker.First(kProcess).arguments, "device=ok point=none");
  for (const std::string& function : {kUnsubscribe, kDeviceDestroy}) {
    EXPECT_EQ(run.tracker.First(function).arguments, "device=ok") << function;
  }
  EXPECT_EQ(run.tracker.First(kApiDestroy).arguments, "api=ok");
}

TEST(GazeThread, PointsArriveThroughTheSubscribedCallback) {
  GazeRun run;
  run.tracker.Say("point 1 0.5 0.25");
  run.Start();
  // Positions are kept in ten-thousandths: 0.5 becomes 5000 and 0.25 becomes 2500.
  ASSERT_TRUE(WaitFor([&] { return Engine().gazeX == 5000; }));
  EXPECT_EQ(Engine().gazeY, 2500);
  const uint64_t tick = Engine().lastGazeTick;
  EXPECT_GT(tick, 0u);

  // Invalid points change nothing; the marker is a count of them delivered.
  run.tracker.Say("point 0 0.9 0.9");
  ASSERT_TRUE(WaitFor([&] {
    // Counted afresh at each poll, because Calls gives the whole log so far and not just what is
    // new.
    size_t invalid = 0;
    for (const auto& call : run.tracker.Calls()) invalid += call.arguments == "device=ok point=0";
    return invalid >= 5;
  }));
  // Had an invalid point been taken, 0.9 would read 9000 here.
  EXPECT_EQ(Engine().gazeX, 5000);
  EXPECT_EQ(Engine().gazeY, 2500);
  EXPECT_EQ(Engine().lastGazeTick, tick);
}

// Gaps between consecutive waits, in ms, and whether a reconnect came between them.
struct WaitGap {
  int64_t ms;
  bool reconnected;
};
// Pairs each wait with the one before it. Waits at 10, 12 and 512 ms with a reconnect between the
// last two give gaps of 2 ms without and 500 ms with a reconnect. Fewer than two waits give an
// empty list.
std::vector<WaitGap> WaitGaps(const std::vector<test::TrackerCall>& calls) {
  std::vector<WaitGap> gaps;
  // Negative means that no wait has been seen yet, so the first wait opens a gap without closing
  // one.
  int64_t lastWait = -1;
  bool reconnected = false;
  for (const auto& call : calls) {
    if (call.function == kReconnect) reconnected = true;
    if (call.function != kWait) continue;
    if (lastWait >= 0) gaps.push_back({call.ms - lastWait, reconnected});
    lastWait = call.ms;
    // Cleared at each wait, so a reconnect counts for the gap it falls in and not for later ones.
    reconnected = false;
  }
  return gaps;
}

TEST(GazeThread, ATimedOutWaitLoopsAtOnceAndAnErrorRestsAndReconnects) {
  GazeRun run;
  run.tracker.Say("result tobii_wait_for_callbacks 6");
  run.Start();
  // Result 6 is the time-out. With a rest of 500 ms after each, twenty waits would take at least
  // 9.5 seconds.
  ASSERT_TRUE(run.tracker.WaitForCalls(kWait, 20));
  // The marker: errors from now on, until the third reconnect.
  run.tracker.Say("result tobii_wait_for_callbacks 5");
  ASSERT_TRUE(WaitFor([&] { return StatusText() == u"nie wykryto urządzenia"; }));
  ASSERT_TRUE(run.tracker.WaitForCalls(kReconnect, 3));

  // One copy of the log for all the checks below, because the thread is still running and adding
  // calls.
  const auto calls = run.tracker.Calls();
  std::vector<test::TrackerCall> timedOut, failed;
  for (const auto& call : calls) {
    if (call.function == kProcess) ADD_FAILURE() << "nothing to process after a time-out or an error";
    // The script changes once, from 6 to 5, so the time-outs are an unbroken run at the start and
    // the errors follow them.
    if (call.function == kWait) (call.result == 6 ? timedOut : failed).push_back(call);
  }
  ASSERT_GE(timedOut.size(), 20u);
  ASSERT_GE(failed.size(), 3u);
  for (const WaitGap& gap : WaitGaps(timedOut)) {
    EXPECT_LT(gap.ms, 500) << "no rest after a time-out";
    EXPECT_FALSE(gap.reconnected);
  }
  // Each error is followed by a rest of 500 ms and then a reconnect; a time-out by neither.
  const test::TrackerCall* lastWait = nullptr;
  for (const auto& call : calls) {
    if (call.function == kWait) {
      // Checked when the next wait arrives, so an error at the very end of the copied log, whose
      // reconnect had not happened yet, is no failure.
      if (lastWait != nullptr && lastWait->result != 6) ADD_FAILURE() << "a wait followed an error without a reconnect";
      // Points into the copied log, which therefore must not change while this loop runs.
      lastWait = &call;
    }
    if (call.function == kReconnect) {
      ASSERT_NE(lastWait, nullptr);
      EXPECT_EQ(lastWait->result, 5) << "a reconnect only after an error";
      // One millisecond of slack under the rest of 500 ms.
      EXPECT_GE(call.ms - lastWait->ms, 499);
      EXPECT_EQ(call.arguments, "device=ok");
      // Forgotten once answered, so a second reconnect with no wait in between fails the null
      // check above.
      lastWait = nullptr;
    }
  }

  // The tracker is back: the next successful wait makes the status active again.
  run.tracker.Say("result tobii_wait_for_callbacks 0");
  EXPECT_TRUE(WaitFor([&] { return StatusText() == u"aktywny"; }));
}

TEST(GazeThread, ATimeOutAfterErrorsCountsAsTheTrackerBeingBack) {
  GazeRun run;
  // Another error code than the 5 used above; it leads to the same status and the same reconnect.
  run.tracker.Say("result tobii_wait_for_callbacks 1");
  run.Start();
  ASSERT_TRUE(run.tracker.WaitForCalls(kReconnect, 1));
  EXPECT_EQ(StatusText(), u"nie wykryto urządzenia");
  // A time-out brings no data, yet it ends the error state just as a successful wait does.
  run.tracker.Say("result tobii_wait_for_callbacks 6");
  EXPECT_TRUE(WaitFor([&] { return StatusText() == u"aktywny"; }));
}

TEST(GazeThread, ALibraryWithoutTheOptionalFunctionsStillWorks) {
  GazeRun run(StandInTracker::WithoutOptional);
  run.tracker.Say("result tobii_wait_for_callbacks 1");
  run.Start();
  // Both waits come while the error is still scripted, so the first gap measured below is a rest
  // after an error.
  ASSERT_TRUE(run.tracker.WaitForCalls(kWait, 2));
  run.tracker.Say("result tobii_wait_for_callbacks 0");
  run.tracker.Say("point 1 0.5 0.25");
  ASSERT_TRUE(WaitFor([&] { return Engine().gazeX == 5000 && StatusText() == u"aktywny"; }));
  run.Stop();
  // The unsubscribe is among the functions this build lacks: teardown skips it and still destroys
  // the device and then the API.
  EXPECT_EQ(run.tracker.SetupCalls(), (Calls{kCreate, kEnumerate, kDeviceCreate, kSubscribe, kDeviceDestroy, kApiDestroy}));
  const auto gaps = WaitGaps(run.tracker.Calls());
  ASSERT_FALSE(gaps.empty());
  EXPECT_GE(gaps.front().ms, 499) << "the rest after an error does not depend on the reconnect";
}

TEST(GazeThread, AStopDuringTheRestAfterAnErrorEndsTheRunAtOnce) {
  GazeRun run;
  run.tracker.Say("result tobii_wait_for_callbacks 1");
  run.Start();
  ASSERT_TRUE(run.tracker.WaitForCalls(kWait, 1));
  const auto before = std::chrono::steady_clock::now();
  run.Stop();
  // Less than the rest of 500 ms, so a thread that slept the rest out before looking at the stop
  // flag would be too late.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 400ms);
  // The stop cuts in before the reconnect that normally follows the rest, but the teardown still
  // happens, as the next line checks.
  EXPECT_EQ(run.tracker.Count(kReconnect), 0u);
  EXPECT_EQ(run.tracker.Count(kApiDestroy), 1u);
}

}  // namespace
}  // namespace virelo
