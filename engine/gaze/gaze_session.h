#pragma once

#include <functional>

#include "engine/gaze/gaze_library.h"

namespace virelo {

// What a session tells its host and asks of it. The session runs on one thread and calls these
// from it.
struct GazeSessionHooks {
  std::function<void(int status)> status;
  // The library loaded with all it needs and its API exists.
  std::function<void()> libraryReady;
  // A wait returned (and its callbacks, if any, ran).
  std::function<void()> roundDone;
  // Waits ms; false when asked to stop meanwhile.
  std::function<bool(int ms)> rest;
  std::function<bool()> stopRequested;
};

// One run of the eye tracker: finds the library, connects to the first tracker, subscribes
// onPoint to its gaze points and serves them until asked to stop, reporting its status as it
// goes. Returns after a final status, or after the stop with everything released.
void RunGazeSession(const GazeLibrarySearch& search, const GazeSessionHooks& hooks,
                    GazeFunctions::GazePointCallback onPoint);

// A subscribed tracker as the gaze loop serves it.
struct GazeDevice {
  const GazeFunctions* functions = nullptr;
  void* device = nullptr;
  bool lost = false;  // waits are failing: the tracker may be unplugged
};

// One round of the gaze loop: a wait, then the callbacks when data is ready; after an error the
// device counts as lost, and the round rests 500 ms and reconnects.
void ServeGazeRound(GazeDevice& device, const GazeSessionHooks& hooks);

}  // namespace virelo
