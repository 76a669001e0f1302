#pragma once

#include <atomic>
#include <string>

#include "engine/gaze/gaze_library.h"
#include "engine/gaze/gaze_receivers.h"

namespace virelo {

// A library's wait that neither returns nor calls back for this long counts as hung. Loading
// the library and connecting to the tracker may take longer.
inline constexpr int kGazeWaitDeadlineMs = 5000;
inline constexpr int kGazeSetupDeadlineMs = 30000;

struct GazeRunSettings {
  GazeLibrarySearch search;
  std::u16string hostProgram;  // virelo-gaze-host
  int waitDeadlineMs = kGazeWaitDeadlineMs;
  int setupDeadlineMs = kGazeSetupDeadlineMs;
};

// One run of the eye-tracker host: the library runs in the helper program, which finds it,
// connects to the first tracker and sends its points here until stop. The run publishes the
// status as it goes. A helper that dies or hangs says so in the status (the library before it
// was ready: as a library that cannot be used; after: as a tracker that is gone) and is started
// again after the restart backoff, until stop.
void GazeThread(const GazeRunSettings& settings, const std::atomic<bool>& stop);

// The engine's latest gaze point, as the wheel reads it.
void StoreGazePoint(GazeUnits point);

}  // namespace virelo
