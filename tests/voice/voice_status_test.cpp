// Status writes belong to the run that is current.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "engine/core/control_api.h"
#include "engine/core/engine_control.h"
#include "engine/core/engine_state.h"
#include "engine/core/status.h"
#include "engine/core/worker_thread.h"
#include "tests/voice/voice_run_fixture.h"

namespace virelo::test {

namespace {

// A run that outlives its stop wait, then tries to report: it must not overwrite the newer run.
TEST_F(VoiceRunTest, ARunThatOutlivedItsStopWaitNeverWritesItsStatusAgain) {
  std::mutex mutex;
  std::condition_variable changed;
  bool release = false;
  int runs = 0;
  Engine().voiceBody = [&](const std::atomic<bool>& stop) {
    std::unique_lock lock(mutex);
    const int run = ++runs;
    changed.notify_all();
    if (run == 1) {
      changed.wait(lock, [&] { return release; });
      PublishRunStatus(stop, Engine().voiceStatus, VoiceActive);
    }
  };
  StartVoice();
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return runs == 1; });
  }
  // Off (the run does not end within the wait), then on again: the new run waits for the old.
  StopWorker(Engine().voiceThread, 10);
  SetWorkerStatus(Engine().voiceStatus, VoiceOff);
  StartVoiceThread();
  EXPECT_EQ(std::u16string(OverlayVoiceStatus()), u"ładowanie modelu…");
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return runs == 2; });
  }
  EXPECT_EQ(std::u16string(OverlayVoiceStatus()), u"ładowanie modelu…");
}

}  // namespace

}  // namespace virelo::test
