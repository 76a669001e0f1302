/*
 * Checks that a worker slot runs one background body at a time, and that the engine's gaze and
 * voice threads start, stop and survive reloads accordingly. A slot refuses a new start while it
 * holds a handle; a stop gives the handle up even when the run outlives the wait, and a later
 * start then queues behind that run. The engine tests put counting bodies in place of the real
 * ones and drive them through the config file. Bodies and tests share atomics across threads, so a
 * test waits for a count before it relies on a run having begun.
 */
#include "engine/core/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/control_api.h"
#include "engine/core/engine_state.h"
#include "engine/core/status.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/engine_start.h"
#include "tests/support/wait_for.h"

namespace virelo {
namespace {

using namespace std::chrono_literals;

// A body that works until it is asked to stop, and counts how often it ran at once.
struct PollingBody {
  std::atomic<int> started{0}, running{0}, mostAtOnce{0};
  // The returned body points at this object, so the object must outlive the runs made from it.
  // Bodies from repeated calls share the same counters.
  WorkerBody Make() {
    return [this](const std::atomic<bool>& stop) {
      ++started;
      const int now = ++running;
      int most = mostAtOnce.load();
      // Raises the high mark without losing a larger one. A failed exchange reloads most, so a run
      // that counted 1 gives up once another has stored 2, while a run that counted 2 tries again.
      while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
      }
      while (!stop.load()) std::this_thread::sleep_for(1ms);
      --running;
    };
  }
};

using virelo::test::WaitFor;

TEST(WorkerSlot, StartStopAndNoSecondRunWhileAHandleIsHeld) {
  PollingBody body;
  WorkerSlot slot;
  ASSERT_TRUE(StartWorker(slot, body.Make()));
  // Refused because the handle is held, whether or not the first body has begun yet.
  EXPECT_FALSE(StartWorker(slot, body.Make()));
  ASSERT_TRUE(WaitFor([&] { return body.started == 1; }));
  EXPECT_TRUE(StopWorker(slot, 2000));
  EXPECT_FALSE(WorkerHandleHeld(slot));
  // Can be read without waiting: a stop that returns true has seen the run end, and the body
  // counts itself out before it returns.
  EXPECT_EQ(body.running, 0);
  // Stopping an empty slot succeeds too.
  EXPECT_TRUE(StopWorker(slot, 2000));
}

TEST(WorkerSlot, ARunThatEndsByItselfKeepsItsHandle) {
  WorkerSlot slot;
  std::atomic<int> runs{0};
  ASSERT_TRUE(StartWorker(slot, [&](const std::atomic<bool>&) { ++runs; }));
  ASSERT_TRUE(WaitFor([&] { return runs == 1; }));
  // The handle stays until a stop takes it, even though the body has returned. That is what
  // refuses the next start.
  EXPECT_TRUE(WorkerHandleHeld(slot));
  EXPECT_FALSE(StartWorker(slot, [&](const std::atomic<bool>&) { ++runs; }));
  EXPECT_TRUE(StopWorker(slot, 2000));
  EXPECT_EQ(runs, 1);
}

TEST(WorkerSlot, ANewRunWaitsForAnOldOneThatOutlivedItsStopWait) {
  WorkerSlot slot;
  std::atomic<bool> oldStarted{false}, releaseOld{false}, oldEnded{false}, newStarted{false}, overlapped{false};
  ASSERT_TRUE(StartWorker(slot, [&](const std::atomic<bool>&) {
    oldStarted = true;
    while (!releaseOld) std::this_thread::sleep_for(1ms);
    oldEnded = true;
  }));
  ASSERT_TRUE(WaitFor([&] { return oldStarted.load(); }));
  // The body ignores its stop request, so 50 ms run out and the stop reports failure.
  EXPECT_FALSE(StopWorker(slot, 50));
  EXPECT_FALSE(WorkerHandleHeld(slot));

  PollingBody next;
  WorkerBody nextBody = next.Make();
  ASSERT_TRUE(StartWorker(slot, [&, nextBody](const std::atomic<bool>& stop) {
    // Stored before newStarted, because the test reads overlapped as soon as it sees newStarted.
    overlapped = !oldEnded;
    newStarted = true;
    nextBody(stop);
  }));
  // Gives a wrongly early start time to show itself; the old run still holds the new one back
  // here.
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(newStarted);
  releaseOld = true;
  ASSERT_TRUE(WaitFor([&] { return newStarted.load(); }));
  EXPECT_FALSE(overlapped);
  EXPECT_TRUE(StopWorker(slot, 2000));
}

TEST(WorkerSlot, AStoppedRunThatOutlivedItsWaitStillEndsWhenANewOneStarts) {
  WorkerSlot slot;
  std::atomic<bool> oldStarted{false}, busy{true}, oldEnded{false};
  ASSERT_TRUE(StartWorker(slot, [&](const std::atomic<bool>& stop) {
    oldStarted = true;
    while (busy) std::this_thread::sleep_for(1ms);
    while (!stop) std::this_thread::sleep_for(1ms);
    oldEnded = true;
  }));
  ASSERT_TRUE(WaitFor([&] { return oldStarted.load(); }));
  EXPECT_FALSE(StopWorker(slot, 20));
  PollingBody next;
  ASSERT_TRUE(StartWorker(slot, next.Make()));
  // Held until the new run has been accepted. Were the stop flag shared and cleared by that start,
  // the old body would now loop on and oldEnded would stay false.
  busy = false;
  // The old run kept its own stop request although a new run has started since.
  EXPECT_TRUE(WaitFor([&] { return oldEnded.load(); }));
  EXPECT_TRUE(WaitFor([&] { return next.started == 1; }));
  EXPECT_TRUE(StopWorker(slot, 2000));
}

class EngineThreadsTest : public test::EngineTest {
 protected:
  EngineThreadsTest() {
    // Set before the engine starts. The bodies point into this fixture's members, so the tests
    // that run them stop the engine before they end.
    Engine().gazeBody = gaze_.Make();
    Engine().voiceBody = voice_.Make();
  }
  void Configure(bool gaze, bool voice) {
    // This just writes the file; the settings take effect at the next start or
    // OverlayReloadConfig.
    WriteProgramFile("config.json", std::string("{\"gazeEnabled\":") + (gaze ? "true" : "false") +
                                        ",\"voiceEnabled\":" + (voice ? "true" : "false") + "}");
  }
  PollingBody gaze_, voice_;
};

TEST_F(EngineThreadsTest, StartRunsBothAndStopEndsThem) {
  Configure(true, true);
  ASSERT_TRUE(test::StartEngine());
  ASSERT_TRUE(WaitFor([&] { return gaze_.started == 1 && voice_.started == 1; }));
  OverlayEngineStop();
  EXPECT_EQ(gaze_.running, 0);
  EXPECT_EQ(voice_.running, 0);
  EXPECT_FALSE(Engine().gazeThread.handle);
  EXPECT_FALSE(Engine().voiceThread.handle);
}

TEST_F(EngineThreadsTest, AReloadSwitchesThreadsOffAndOnAgain) {
  Configure(true, true);
  ASSERT_TRUE(test::StartEngine());
  ASSERT_TRUE(WaitFor([&] { return gaze_.started == 1 && voice_.started == 1; }));
  // The counting bodies set no status, so the test sets the one a working thread would show, and
  // the reload has something to replace.
  Engine().gazeStatus = GazeActive;
  Engine().voiceStatus = VoiceActive;
  Configure(false, false);
  OverlayReloadConfig();
  EXPECT_EQ(std::u16string(OverlayGazeStatus()), u"wyłączony (gazeEnabled = false)");
  EXPECT_EQ(std::u16string(OverlayVoiceStatus()), u"wyłączony (voiceEnabled = false)");
  EXPECT_EQ(gaze_.running, 0);
  EXPECT_EQ(voice_.running, 0);
  Configure(true, true);
  OverlayReloadConfig();
  ASSERT_TRUE(WaitFor([&] { return gaze_.started == 2 && voice_.started == 2; }));
  // Nothing changed in the settings, so the running threads stay and started remains 2.
  OverlayReloadConfig();
  OverlayEngineStop();
  EXPECT_EQ(gaze_.started, 2);
  EXPECT_EQ(gaze_.mostAtOnce, 1);
  EXPECT_EQ(voice_.mostAtOnce, 1);
}

TEST_F(EngineThreadsTest, AThreadThatFailedByItselfIsNotRestartedByAReload) {
  std::atomic<int> runs{0};
  // Returns at once with a failure status. The ended run's handle is still held, so the reloads
  // below do not start it again.
  Engine().gazeBody = [&](const std::atomic<bool>&) {
    ++runs;
    Engine().gazeStatus = GazeNoLibrary;
  };
  Configure(true, false);
  ASSERT_TRUE(test::StartEngine());
  ASSERT_TRUE(WaitFor([&] { return runs == 1; }));
  OverlayReloadConfig();
  OverlayReloadConfig();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(std::u16string(OverlayGazeStatus()), u"brak libtobii_stream_engine.so (zainstaluj oprogramowanie Tobii)");
}

TEST_F(EngineThreadsTest, AVoiceRunThatFoundNoModelIsStartedAgainByAReload) {
  std::atomic<int> runs{0};
  Engine().voiceBody = [&](const std::atomic<bool>&) {
    const int run = runs + 1;
    Engine().voiceStatus = run == 1 ? VoiceNoModel : VoiceActive;
    // Written last, so a test that sees the new count also sees the status of that run.
    runs = run;
  };
  Configure(false, true);
  ASSERT_TRUE(test::StartEngine());
  ASSERT_TRUE(WaitFor([&] { return runs == 1; }));
  OverlayReloadConfig();
  ASSERT_TRUE(WaitFor([&] { return runs == 2; }));
  EXPECT_EQ(std::u16string(OverlayVoiceStatus()), u"aktywny");
  // The second run has ended too, but with an active status, so this reload starts no third one.
  OverlayReloadConfig();
  OverlayEngineStop();
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace virelo
