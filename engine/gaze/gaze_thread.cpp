#include "engine/gaze/gaze_thread.h"

#include "engine/core/engine_state.h"
#include "engine/core/status.h"

namespace virelo {

// The eye-tracker host is not built yet: no tracker library can be driven.
void GazeThread(const std::atomic<bool>&) { Engine().gazeStatus.store(GazeNoLibrary); }

}  // namespace virelo
