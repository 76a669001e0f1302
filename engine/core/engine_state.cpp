#include "engine/core/engine_state.h"

#include "engine/core/never_destroyed.h"

namespace virelo {

EngineState& Engine() { return NeverDestroyed<EngineState>(); }

}  // namespace virelo
