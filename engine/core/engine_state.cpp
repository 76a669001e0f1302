#include "engine/core/engine_state.h"

namespace virelo {

EngineState& Engine() {
  static EngineState state;
  return state;
}

}  // namespace virelo
