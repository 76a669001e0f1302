/*
 * Turns a configuration folder into settings, wheels and voice commands. The starter files are
 * written first, then the settings are read, because they name the wheels file, and only then the
 * wheels and the voice phrases. A file that fails does not stop the load: settings are applied
 * without a document, and wheels fall back to the default file and at last to a built-in wheel.
 */
#include "engine/config/engine_config.h"

#include "engine/config/json.h"
#include "engine/config/starter_files.h"
#include "engine/config/wheels_file.h"
#include "engine/platform/file_system.h"

namespace virelo {

std::u16string ProgramFolder() { return FolderOfPath(ExecutablePath()); }

Wheel FallbackWheel() {
  Wheel wheel;
  wheel.actions.resize(6);
  return wheel;
}

void ReadSettingsFile(const std::u16string& folder, EngineSettings& settings) {
  std::u16string text;
  JsonValue document;
  const bool parsed = ReadTextFile(JoinPath(folder, kConfigFileName), text) && ParseJsonDocument(text, document);
  ApplySettingsDocument(parsed ? &document : nullptr, settings);
}

std::vector<std::u16string> LoadEngineConfig(const std::u16string& folder, EngineSettings& settings,
                                             std::vector<Wheel>& wheels, std::vector<Action>& voiceCommands,
                                             WheelsSource* source) {
  WriteDefaultFiles(folder);
  std::vector<std::u16string> refused;
  const auto load = [&refused](const std::u16string& path, std::vector<Wheel>& into) {
    if (LoadWheelsFile(path, into) == WheelsFileResult::TooManyWheels) refused.push_back(path);
  };

  ReadSettingsFile(folder, settings);

  const std::u16string defaultPath = JoinPath(folder, kWheelsFileName);
  WheelsSource loaded{defaultPath, {}};
  // Naming the default file outright counts as naming none, so it is not loaded twice.
  if (!settings.wheelsFile.empty() && settings.wheelsFile != defaultPath) {
    load(settings.wheelsFile, wheels);
    if (wheels.empty()) {
      loaded.refused = settings.wheelsFile;
    } else {
      loaded.path = settings.wheelsFile;
    }
  }
  // The path is still the default when no other file gave a wheel.
  if (loaded.path == defaultPath) load(defaultPath, wheels);
  if (wheels.empty()) wheels.push_back(FallbackWheel());
  if (source) *source = std::move(loaded);

  voiceCommands.clear();
  const std::u16string voicePath = JoinPath(folder, kVoiceFileName);
  if (PathExists(voicePath)) {
    std::vector<Wheel> voiceWheels;
    load(voicePath, voiceWheels);
    for (Wheel& wheel : voiceWheels) {
      for (Action& action : wheel.actions) {
        // Moving is fine here, as voiceWheels is dropped right after.
        if (!action.voice.empty()) voiceCommands.push_back(std::move(action));
      }
    }
  }
  return refused;
}

}  // namespace virelo
