/*
 * Holds the one engine record and fills in its two folder names on first use.
 */
#include "engine/core/engine_state.h"

#include "engine/config/config_folder.h"
#include "engine/config/engine_config.h"
#include "engine/core/never_destroyed.h"

namespace virelo {

EngineState& Engine() { return NeverDestroyed<EngineState>(); }

const std::u16string& EngineConfigFolder() {
  EngineState& state = Engine();
  // A name set beforehand is kept; the reference returned points into the record itself.
  if (state.configFolder.empty()) state.configFolder = ConfigFolder();
  return state.configFolder;
}

const std::u16string& EngineProgramFolder() {
  EngineState& state = Engine();
  if (state.programFolder.empty()) state.programFolder = ProgramFolder();
  return state.programFolder;
}

}  // namespace virelo
