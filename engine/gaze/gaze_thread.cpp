#include "engine/gaze/gaze_thread.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/engine_state.h"
#include "engine/core/restart_backoff.h"
#include "engine/core/status.h"
#include "engine/core/tick_count.h"
#include "engine/core/worker_thread.h"
#include "engine/gaze/gaze_host_protocol.h"
#include "engine/platform/file_system.h"
#include "engine/platform/helper_frames.h"
#include "engine/platform/helper_process.h"
#include "engine/wheel/wheel_sleep.h"

namespace virelo {

namespace {

// How often a wait for the helper looks at the stop flag.
constexpr int kStopCheckMs = 100;

void Publish(const std::atomic<bool>& stop, int status) { PublishRunStatus(stop, Engine().gazeStatus, status); }

// False when stop came first.
bool RestUnlessStopped(const std::atomic<bool>& stop, uint64_t ms) {
  const uint64_t until = TickCount() + ms;
  while (!stop.load()) {
    const uint64_t now = TickCount();
    if (now >= until) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint64_t>(kStopCheckMs, until - now)));
  }
  return false;
}

enum class HostEnd {
  Stopped,
  Finished,  // ended by itself after a final status
  Failed,    // died, hung, or broke the protocol
  NoHost,    // the helper program cannot be started
};

// One helper's life, as the engine sees it.
struct HostRun {
  // After a failure the fault stays shown until a wait of the new helper has returned, so that a
  // library hanging in every wait does not come back as active each time.
  HostRun(const GazeRunSettings& settings, const std::atomic<bool>& stop, bool activeOnlyOnceAlive)
      : settings(settings), stop(stop), activeOnlyOnceAlive(activeOnlyOnceAlive) {}

  const GazeRunSettings& settings;
  const std::atomic<bool>& stop;
  const bool activeOnlyOnceAlive;
  HelperProcess helper;
  bool libraryReady = false;
  bool serving = false;  // in the wait loop: the shorter deadline holds
  bool finalStatus = false;
  bool activeHeldBack = false;

  void ShowActiveIfHeldBack() {
    if (!activeHeldBack) return;
    activeHeldBack = false;
    Publish(stop, GazeActive);
  }

  void Take(const GazeHostEvent& event) {
    switch (event.kind) {
      case GazeReport::Status:
        if (event.status == GazeActive) serving = true;
        // Only a tracker lost while serving leaves the helper running.
        finalStatus = !serving;
        activeHeldBack = event.status == GazeActive && activeOnlyOnceAlive;
        if (!activeHeldBack) Publish(stop, event.status);
        break;
      case GazeReport::LibraryReady: libraryReady = true; break;
      case GazeReport::Point:
        ShowActiveIfHeldBack();
        StoreGazePoint({event.x, event.y});
        break;
      case GazeReport::Alive: ShowActiveIfHeldBack(); break;
    }
  }

  HostEnd Run() {
    if (!helper.Start(settings.hostProgram)) return HostEnd::NoHost;
    std::string request;
    AppendGazeStart(request, settings.search);
    if (helper.Send(request, {}, stop) != HelperProcess::Transfer::Complete) {
      return stop.load() ? HostEnd::Stopped : HostEnd::Failed;
    }
    FrameReader reader(kMaxGazeReportBytes);
    uint64_t lastSign = TickCount();
    char buffer[4096];
    while (true) {
      const uint64_t deadline = static_cast<uint64_t>(serving ? settings.waitDeadlineMs : settings.setupDeadlineMs);
      const uint64_t quiet = TickCount() - lastSign;
      if (stop.load()) {
        // The helper releases the tracker and ends; one that hangs past its deadline is killed,
        // and a stop never waits longer than a wait may take.
        const uint64_t left = quiet < deadline ? deadline - quiet : 0;
        helper.End(static_cast<int>(std::min<uint64_t>(left, static_cast<uint64_t>(settings.waitDeadlineMs))));
        return HostEnd::Stopped;
      }
      // A helper hung after its final status has said all it will.
      if (quiet >= deadline) return finalStatus ? HostEnd::Finished : HostEnd::Failed;
      const long got =
          helper.ReceiveSome(buffer, sizeof buffer, static_cast<int>(std::min<uint64_t>(kStopCheckMs, deadline - quiet)));
      if (got < 0) return finalStatus ? HostEnd::Finished : HostEnd::Failed;
      if (got == 0) continue;
      lastSign = TickCount();
      reader.Append(std::string_view(buffer, static_cast<size_t>(got)));
      while (const std::optional<Frame> frame = reader.Next()) {
        const std::optional<GazeHostEvent> event = DecodeGazeReport(*frame);
        if (!event) return HostEnd::Failed;
        Take(*event);
      }
      if (reader.Broken()) return HostEnd::Failed;
    }
  }
};

}  // namespace

void StoreGazePoint(GazeUnits point) {
  EngineState& state = Engine();
  state.gazeX.exchange(point.x);
  state.gazeY.exchange(point.y);
  state.lastGazeTick.exchange(TickCount());
  WakeWheelTickForGazePoint();
}

void GazeThread(const GazeRunSettings& settings, const std::atomic<bool>& stop) {
  Publish(stop, GazeSearching);
  // A program folder without the helper is an installation fault, not the library's.
  if (!PathExists(settings.hostProgram)) {
    Publish(stop, GazeInitError);
    return;
  }
  RestartBackoff backoff;
  bool failedBefore = false;
  while (!stop.load()) {
    const uint64_t started = TickCount();
    HostRun run(settings, stop, failedBefore);
    switch (run.Run()) {
      case HostEnd::Stopped:
      case HostEnd::Finished: return;
      case HostEnd::NoHost: Publish(stop, GazeInitError); return;
      case HostEnd::Failed: break;
    }
    Publish(stop, run.libraryReady ? GazeNoDevice : GazeNoLibrary);
    failedBefore = true;
    if (!RestUnlessStopped(stop, DelayAfterFailure(backoff, started, TickCount()))) return;
  }
}

}  // namespace virelo
