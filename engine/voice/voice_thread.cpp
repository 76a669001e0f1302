#include "engine/voice/voice_thread.h"

#include "engine/core/engine_state.h"
#include "engine/core/status.h"

namespace virelo {

// The recogniser host is not built yet: no speech library can be driven.
void VoiceThread(const std::atomic<bool>&) { Engine().voiceStatus.store(VoiceNoLibrary); }

}  // namespace virelo
