/*
 * Takes a tracker from library lookup through API, URL, device and subscription to a loop of
 * waits, then releases these in reverse order. A setup step that fails reports one status and
 * releases just what the earlier steps made. In the loop the lost flag turns repeated results into
 * single status changes.
 */
#include "engine/gaze/gaze_session.h"

#include "engine/core/status.h"
#include "engine/gaze/gaze_receivers.h"

namespace virelo {

namespace {

constexpr int kFieldOfUseInteractive = 1;
constexpr int kDataReady = 0, kTimedOut = 6;
constexpr int kErrorRestMs = 500;

}  // namespace

void ServeGazeRound(GazeDevice& device, const GazeSessionHooks& hooks) {
  const GazeFunctions& f = *device.functions;
  void* const devices[1] = {device.device};
  const int result = f.waitForCallbacks(1, devices);
  if (result == kDataReady || result == kTimedOut) {
    // A timeout also ends an outage: the wait itself worked, there was just no new data.
    if (device.lost) {
      device.lost = false;
      hooks.status(GazeActive);
    }
    if (result == kDataReady) f.deviceProcessCallbacks(device.device);
    hooks.roundDone();
    return;
  }
  hooks.roundDone();
  // A stop that came during the wait is no error to report.
  if (hooks.stopRequested()) return;
  // Three failing waits in a row report GazeNoDevice once, but rest and try to reconnect three
  // times.
  if (!device.lost) {
    device.lost = true;
    hooks.status(GazeNoDevice);
  }
  // A stop during the rest skips the reconnect.
  if (hooks.rest(kErrorRestMs) && f.deviceReconnect != nullptr) f.deviceReconnect(device.device);
}

void RunGazeSession(const GazeLibrarySearch& search, const GazeSessionHooks& hooks,
                    GazeFunctions::GazePointCallback onPoint) {
  const std::optional<GazeLibrary> library = LocateGazeLibrary(search);
  if (!library) {
    hooks.status(GazeNoLibrary);
    return;
  }
  const GazeFunctions& f = library->functions;
  void* api = nullptr;
  // The order matters: apiCreate is called through the table only once Complete() has accepted it.
  if (!f.Complete() || f.apiCreate(&api, nullptr, nullptr) != 0) {
    hooks.status(GazeInitError);
    return;
  }
  hooks.libraryReady();
  // Zeroed because ReceiveDeviceUrl writes only into an empty buffer; still empty afterwards means
  // no tracker.
  char url[kDeviceUrlBufferSize] = {};
  f.enumerateLocalDeviceUrls(api, ReceiveDeviceUrl, url);
  if (url[0] == '\0') {
    hooks.status(GazeNoDevice);
    f.apiDestroy(api);
    return;
  }
  GazeDevice device{&f};
  if (f.deviceCreate(api, url, kFieldOfUseInteractive, &device.device) != 0) {
    hooks.status(GazeInitError);
    f.apiDestroy(api);
    return;
  }
  if (f.gazePointSubscribe(device.device, onPoint, nullptr) != 0) {
    hooks.status(GazeInitError);
    f.deviceDestroy(device.device);
    f.apiDestroy(api);
    return;
  }
  hooks.status(GazeActive);
  while (!hooks.stopRequested()) ServeGazeRound(device, hooks);
  if (f.gazePointUnsubscribe != nullptr) f.gazePointUnsubscribe(device.device);
  f.deviceDestroy(device.device);
  f.apiDestroy(api);
}

}  // namespace virelo
