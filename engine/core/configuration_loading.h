#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/config/engine_config.h"
#include "engine/config/model.h"
#include "engine/config/settings.h"

namespace virelo {

// config.json, the wheels file it names and voice.json, read and built on one thread and taken
// on the engine's, so that large files never hold the GUI thread.
struct LoadedConfiguration {
  EngineSettings settings;
  std::vector<Wheel> wheels;
  std::vector<Action> voiceCommands;
  WheelsSource source;
  // The files refused for holding too many wheels.
  std::vector<std::u16string> refused;
  // EngineState::filesTaken when the reading began.
  uint64_t takenBefore = 0;
};

// On any thread: the configuration folder's files over the settings before, which the engine's
// thread took when EngineState::filesTaken was takenBefore.
LoadedConfiguration ReadConfiguration(EngineSettings previous, uint64_t takenBefore);
// On the engine's thread: the settings, wheels and phrases in place of the current ones (wheels
// refused for their phrases leave the ones before); the current wheel becomes 0. False, changing
// nothing, when other files were taken since the reading began: they are newer.
bool TakeConfiguration(LoadedConfiguration& loaded);
// Both at once, on the engine's thread.
void LoadConfiguration();
// On the engine's thread, after a take: the phrase list and a shown wheel follow the wheels.
void FollowWheels();
// The same, after the hotkey and the workers have followed the settings.
void FollowConfiguration();
// The whole reload: read on the calling thread, taken and followed on the engine's (waiting for
// it when they differ).
void ReloadConfiguration();
// At the start, on the engine's thread, once the settings are followed: the reading goes to a
// thread of its own; once its wheels are taken and followed, then opens the request socket, so that a client never meets the wheels before them.
void StartConfigurationRead(void (*then)());

}  // namespace virelo
