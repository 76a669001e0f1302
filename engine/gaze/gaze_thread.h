#pragma once

#include <atomic>

#include "engine/gaze/gaze_library.h"

namespace virelo {

// One run of the eye-tracker host: finds the library, connects to the first tracker, subscribes
// to gaze points and serves them until stop, publishing its status as it goes.
void GazeThread(const std::atomic<bool>& stop, const GazeLibrarySearch& search);

// A subscribed tracker as the gaze loop serves it.
struct GazeDevice {
  const GazeFunctions* functions = nullptr;
  void* device = nullptr;
  bool lost = false;  // waits are failing: the tracker may be unplugged
};

// One round of the gaze loop: a wait, then the callbacks when data is ready; after an error the
// device counts as lost, and the round rests 500 ms and reconnects.
void ServeGazeRound(GazeDevice& device, const std::atomic<bool>& stop);

}  // namespace virelo
