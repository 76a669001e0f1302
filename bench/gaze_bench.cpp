// The gaze path per point: the gaze callback alone, and one round of the gaze loop against the
// stand-in tracker that never waits (wait, processing, callback), next to the stand-in's own
// cost with a callback that does nothing. The difference is what the gaze thread adds per point.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <stdexcept>

#include "engine/config/text.h"
#include "engine/core/engine_state.h"
#include "engine/gaze/gaze_library.h"
#include "engine/gaze/gaze_receivers.h"
#include "engine/gaze/gaze_thread.h"
#include "engine/platform/dynamic_library.h"
#include "tests/support/standin_tracker_driver.h"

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

void BM_GazeCallbackValidPoint(benchmark::State& state) {
  const Record record(1, 0.5f, 0.25f);
  for (auto _ : state) virelo::ReceiveGazePoint(record.bytes, nullptr);
  benchmark::DoNotOptimize(virelo::Engine().gazeX.load());
}
BENCHMARK(BM_GazeCallbackValidPoint);

void BM_GazeCallbackInvalidPoint(benchmark::State& state) {
  const Record record(0, 0.5f, 0.25f);
  for (auto _ : state) virelo::ReceiveGazePoint(record.bytes, nullptr);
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
  d.f.gazePointSubscribe(d.device, virelo::ReceiveGazePoint, nullptr);
  virelo::GazeDevice device{&d.f, d.device};
  const std::atomic<bool> stop{false};
  for (auto _ : state) virelo::ServeGazeRound(device, stop);
  if (virelo::Engine().gazeX != 5000) state.SkipWithError("no point arrived");
}
BENCHMARK(BM_GazeRoundPerPoint);

}  // namespace

BENCHMARK_MAIN();
