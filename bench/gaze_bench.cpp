// The gaze path per point: the gaze callback alone, and one round of the gaze loop against the
// stand-in tracker that never waits (wait, processing, callback), next to the stand-in's own
// cost with a callback that does nothing. Then the latency of a point from the library to the
// engine's gaze fields through virelo-gaze-host, next to the same library driven in this process.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "bench/bench_support.h"

#include "engine/config/text.h"
#include "engine/core/engine_state.h"
#include "engine/gaze/gaze_library.h"
#include "engine/gaze/gaze_receivers.h"
#include "engine/gaze/gaze_session.h"
#include "engine/gaze/gaze_thread.h"
#include "engine/platform/file_system.h"
#include "engine/platform/dynamic_library.h"
#include "tests/support/standin_tracker_driver.h"
#include "tests/support/temp_folder.h"

namespace {

using virelo::GazeFunctions;
using virelo::test::StandInTracker;

struct Record {
  unsigned char bytes[24] = {};
  Record(int32_t validity, float x, float y) {
    std::memcpy(bytes + 8, &validity, 4);
    std::memcpy(bytes + 12, &x, 4);
    std::memcpy(bytes + 16, &y, 4);
  }
};

// The library's callback as it would run in the engine: the point straight into the fields.
void StorePoint(const void* record, void*) {
  if (const auto point = virelo::ReadGazePoint(record)) virelo::StoreGazePoint(*point);
}

void BM_GazeCallbackValidPoint(benchmark::State& state) {
  const Record record(1, 0.5f, 0.25f);
  for (auto _ : state) StorePoint(record.bytes, nullptr);
  benchmark::DoNotOptimize(virelo::Engine().gazeX.load());
}
BENCHMARK(BM_GazeCallbackValidPoint);

void BM_GazeCallbackInvalidPoint(benchmark::State& state) {
  const Record record(0, 0.5f, 0.25f);
  for (auto _ : state) StorePoint(record.bytes, nullptr);
}
BENCHMARK(BM_GazeCallbackInvalidPoint);

// The stand-in, streaming a valid point on every processing, with no pause and no logging.
struct StandInDevice {
  StandInDevice() {
    tracker.Say("pace 0");
    tracker.Say("quiet");
    tracker.Say("point 1 0.5 0.25");
    module = virelo::LoadDynamicLibrary(StandInTracker::LibraryFile(StandInTracker::Full));
    if (module == nullptr) throw std::runtime_error("the stand-in tracker does not load");
    const auto resolve = [&](const char* name) { return virelo::DynamicLibrarySymbol(module, name); };
    f.waitForCallbacks = reinterpret_cast<decltype(f.waitForCallbacks)>(resolve("tobii_wait_for_callbacks"));
    f.deviceProcessCallbacks =
        reinterpret_cast<decltype(f.deviceProcessCallbacks)>(resolve("tobii_device_process_callbacks"));
    f.deviceCreate = reinterpret_cast<decltype(f.deviceCreate)>(resolve("tobii_device_create"));
    f.gazePointSubscribe = reinterpret_cast<decltype(f.gazePointSubscribe)>(resolve("tobii_gaze_point_subscribe"));
    f.deviceCreate(nullptr, "tobii-ttp://standin-1", 1, &device);
  }
  StandInTracker tracker;
  virelo::DynamicLibrary module = nullptr;
  GazeFunctions f;
  void* device = nullptr;
};

StandInDevice& Shared() {
  static auto* device = new StandInDevice;
  return *device;
}

void IgnorePoint(const void*, void*) {}

void BM_StandInAloneWithEmptyCallback(benchmark::State& state) {
  StandInDevice& d = Shared();
  d.f.gazePointSubscribe(d.device, IgnorePoint, nullptr);
  for (auto _ : state) {
    void* const devices[1] = {d.device};
    if (d.f.waitForCallbacks(1, devices) == 0) d.f.deviceProcessCallbacks(d.device);
  }
}
BENCHMARK(BM_StandInAloneWithEmptyCallback);

void BM_GazeRoundPerPoint(benchmark::State& state) {
  StandInDevice& d = Shared();
  d.f.gazePointSubscribe(d.device, StorePoint, nullptr);
  virelo::GazeDevice device{&d.f, d.device};
  virelo::GazeSessionHooks hooks;
  hooks.status = [](int) {};
  hooks.roundDone = [] {};
  hooks.rest = [](int) { return true; };
  hooks.stopRequested = [] { return false; };
  for (auto _ : state) virelo::ServeGazeRound(device, hooks);
  if (virelo::Engine().gazeX != 5000) state.SkipWithError("no point arrived");
}
BENCHMARK(BM_GazeRoundPerPoint);

int64_t MonotonicNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A gaze run as the engine has it (through virelo-gaze-host), or the same library driven on a
// thread of this process with its callback writing the fields, as the engine did before.
enum class GazePath { Helper, InProcess };

// From the moment the stand-in hands a new point to the gaze callback to the moment the engine's
// gaze fields show it, as the wheel's timer would read them, against the stand-in in the program
// folder pacing its waits at 5 ms (200 points a second).
void PointInLibraryToGazeFields(benchmark::State& state, GazePath path) {
  virelo::test::TempFolder folder;
  const std::string stamp = folder.path() + "/stamp";
  setenv("VIRELO_TRACKER_STAMP", stamp.c_str(), 1);
  StandInTracker tracker;
  StandInTracker::InstallInto(folder.path());
  tracker.Say("quiet");
  virelo::GazeRunSettings settings;
  settings.search.programFolder = virelo::FromUtf8(folder.path());
  settings.search.fixedFolders = {};
  settings.hostProgram = virelo::JoinPath(virelo::FromUtf8(VIRELO_PROGRAM_FOLDER), u"virelo-gaze-host");
  std::atomic<bool> stop{false};
  virelo::EngineState& engine = virelo::Engine();
  engine.gazeX = -1;
  std::thread gaze([&] {
    if (path == GazePath::Helper) {
      virelo::GazeThread(settings, stop);
      return;
    }
    virelo::GazeSessionHooks hooks;
    hooks.status = [](int) {};
    hooks.libraryReady = [] {};
    hooks.roundDone = [] {};
    hooks.rest = [&](int) { return !stop.load(); };
    hooks.stopRequested = [&] { return stop.load(); };
    virelo::RunGazeSession(settings.search, hooks, StorePoint);
  });
  std::vector<double> micros;
  int sequence = 0;
  for (auto _ : state) {
    ++sequence;
    const int units = 1000 + sequence % 8000;
    char line[64];
    // Half a unit above, so that the float the library holds truncates to units.
    std::snprintf(line, sizeof line, "point 1 %.5f 0.25", (units + 0.5) / 10000.0);
    tracker.Say(line);
    const int64_t giveUp = MonotonicNs() + 2'000'000'000;
    while (engine.gazeX.load() != units && MonotonicNs() < giveUp) {
    }
    const int64_t seen = MonotonicNs();
    int64_t delivered = 0;
    const int fd = open(stamp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || pread(fd, &delivered, sizeof delivered, 0) != sizeof delivered || engine.gazeX.load() != units) {
      if (fd >= 0) close(fd);
      state.SkipWithError("the point did not arrive");
      break;
    }
    close(fd);
    micros.push_back((seen - delivered) / 1000.0);
    state.SetIterationTime((seen - delivered) / 1e9);
  }
  stop = true;
  gaze.join();
  unsetenv("VIRELO_TRACKER_STAMP");
  if (!micros.empty()) state.counters["median_us"] = virelo::bench::Median(micros);
}

void BM_PointInLibraryToGazeFieldsThroughTheHelper(benchmark::State& state) {
  PointInLibraryToGazeFields(state, GazePath::Helper);
}
BENCHMARK(BM_PointInLibraryToGazeFieldsThroughTheHelper)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

void BM_PointInLibraryToGazeFieldsInProcess(benchmark::State& state) {
  PointInLibraryToGazeFields(state, GazePath::InProcess);
}
BENCHMARK(BM_PointInLibraryToGazeFieldsInProcess)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace

int main(int argc, char** argv) { return virelo::bench::RunBenchmarks(argc, argv) ? 0 : 1; }
