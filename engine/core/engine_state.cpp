#include "engine/core/engine_state.h"

#include "engine/config/config_folder.h"

namespace virelo {

EngineState& Engine() {
  static EngineState state;
  return state;
}

const std::u16string& EngineConfigFolder() {
  EngineState& state = Engine();
  if (state.configFolder.empty()) state.configFolder = ConfigFolder();
  return state.configFolder;
}

}  // namespace virelo
