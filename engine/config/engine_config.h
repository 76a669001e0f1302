#pragma once

#include <string>
#include <vector>

#include "engine/config/model.h"
#include "engine/config/settings.h"

namespace virelo {

// The program folder: the folder of the running executable, where the program's own files ship.
std::u16string ProgramFolder();

// Where the loaded wheels came from.
struct WheelsSource {
  // The file whose wheels were taken (default.json's path also for the fallback wheel).
  std::u16string path;
  // The wheels file config.json names, when it gave no usable wheel and default.json stood in.
  std::u16string refused;
};

// Reads folder's config.json over settings (the defaults when it cannot be read).
void ReadSettingsFile(const std::u16string& folder, EngineSettings& settings);

// Writes the missing starter files of folder, then reads its config.json over settings, the
// wheels file it names (default.json when it names none or that file gives no usable wheel) into
// wheels (the fallback wheel when none is usable) and voice.json's phrases into voiceCommands.
// The paths of the files refused for holding too many wheels come back.
std::vector<std::u16string> LoadEngineConfig(const std::u16string& folder, EngineSettings& settings,
                                             std::vector<Wheel>& wheels, std::vector<Action>& voiceCommands,
                                             WheelsSource* source = nullptr);

// One wheel of six empty functions, so that the wheel always has something to show.
Wheel FallbackWheel();

}  // namespace virelo
