#pragma once

#include <string>
#include <vector>

#include "engine/config/model.h"
#include "engine/config/settings.h"

namespace virelo {

// The program folder: the folder of the running executable, where the program's own files ship.
std::u16string ProgramFolder();

// Writes the missing starter files of folder, then reads its config.json over settings,
// default.json into wheels (the fallback wheel when none is usable) and voice.json's phrases
// into voiceCommands. The paths of the files refused for holding too many wheels come back.
std::vector<std::u16string> LoadEngineConfig(const std::u16string& folder, EngineSettings& settings, std::vector<Wheel>& wheels,
                      std::vector<Action>& voiceCommands);

// One wheel of six empty functions, so that the wheel always has something to show.
Wheel FallbackWheel();

}  // namespace virelo
