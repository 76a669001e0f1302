#include "engine/gaze/gaze_thread.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/engine_state.h"
#include "engine/core/status.h"
#include "engine/core/worker_thread.h"
#include "engine/gaze/gaze_receivers.h"

namespace virelo {

namespace {

constexpr int kFieldOfUseInteractive = 1;
constexpr int kDataReady = 0, kTimedOut = 6;
constexpr auto kErrorRest = std::chrono::milliseconds(500);
// The rest after an error is cut short by a stop request.
constexpr auto kStopCheck = std::chrono::milliseconds(20);

void Publish(const std::atomic<bool>& stop, int status) { PublishRunStatus(stop, Engine().gazeStatus, status); }

void RestUnlessStopped(const std::atomic<bool>& stop) {
  const auto until = std::chrono::steady_clock::now() + kErrorRest;
  while (!stop.load()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) return;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kStopCheck, until - now));
  }
}

}  // namespace

void ServeGazeRound(GazeDevice& device, const std::atomic<bool>& stop) {
  const GazeFunctions& f = *device.functions;
  void* const devices[1] = {device.device};
  const int result = f.waitForCallbacks(1, devices);
  if (result == kDataReady || result == kTimedOut) {
    if (device.lost) {
      device.lost = false;
      Publish(stop, GazeActive);
    }
    if (result == kDataReady) f.deviceProcessCallbacks(device.device);
    return;
  }
  if (!device.lost) {
    device.lost = true;
    Publish(stop, GazeNoDevice);
  }
  RestUnlessStopped(stop);
  if (!stop.load() && f.deviceReconnect != nullptr) f.deviceReconnect(device.device);
}

void GazeThread(const std::atomic<bool>& stop, const GazeLibrarySearch& search) {
  Publish(stop, GazeSearching);
  const std::optional<GazeLibrary> library = LocateGazeLibrary(search);
  if (!library) {
    Publish(stop, GazeNoLibrary);
    return;
  }
  const GazeFunctions& f = library->functions;
  void* api = nullptr;
  if (!f.Complete() || f.apiCreate(&api, nullptr, nullptr) != 0) {
    Publish(stop, GazeInitError);
    return;
  }
  char url[kDeviceUrlBufferSize] = {};
  f.enumerateLocalDeviceUrls(api, ReceiveDeviceUrl, url);
  if (url[0] == '\0') {
    Publish(stop, GazeNoDevice);
    f.apiDestroy(api);
    return;
  }
  GazeDevice device{&f};
  if (f.deviceCreate(api, url, kFieldOfUseInteractive, &device.device) != 0) {
    Publish(stop, GazeInitError);
    f.apiDestroy(api);
    return;
  }
  if (f.gazePointSubscribe(device.device, ReceiveGazePoint, nullptr) != 0) {
    Publish(stop, GazeInitError);
    f.deviceDestroy(device.device);
    f.apiDestroy(api);
    return;
  }
  Publish(stop, GazeActive);
  while (!stop.load()) ServeGazeRound(device, stop);
  if (f.gazePointUnsubscribe != nullptr) f.gazePointUnsubscribe(device.device);
  f.deviceDestroy(device.device);
  f.apiDestroy(api);
}

}  // namespace virelo
