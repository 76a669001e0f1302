#include "engine/voice/voice_status.h"

#include <mutex>

#include "engine/core/engine_state.h"

namespace virelo {

// The stop flag is raised before the control functions write, so under the lock a run either
// wrote first or sees the flag.
void PublishVoiceStatus(const std::atomic<bool>& stop, int status) {
  EngineState& engine = Engine();
  std::lock_guard lock(engine.voiceStatusLock);
  if (!stop.load()) engine.voiceStatus.store(status);
}

void SetVoiceStatus(int status) {
  EngineState& engine = Engine();
  std::lock_guard lock(engine.voiceStatusLock);
  engine.voiceStatus.store(status);
}

}  // namespace virelo
