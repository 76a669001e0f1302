/*
 * Turns the configured folders and names into UTF-8 candidates for the speech library and a UTF-16
 * model folder.
 */
#include "engine/voice/voice_paths.h"

#include "engine/config/text.h"
#include "engine/platform/file_system.h"
#include "engine/platform/system_facts.h"

namespace virelo {

std::vector<std::string> SpeechLibraryPaths(std::u16string_view programFolder, std::u16string_view voiceDllPath) {
  std::vector<std::string> paths;
  if (!voiceDllPath.empty()) paths.push_back(ToUtf8(voiceDllPath));
  // Added even when voiceDllPath is set, so the list holds two or three entries and is never
  // empty.
  paths.push_back(ToUtf8(JoinPath(programFolder, SpeechLibraryFileName())));
  paths.push_back(ToUtf8(SpeechLibraryFileName()));
  return paths;
}

std::u16string ModelFolder(std::u16string_view configFolder, std::u16string_view voiceModel) {
  if (IsAbsolutePath(voiceModel)) return std::u16string(voiceModel);
  return JoinPath(configFolder, voiceModel);
}

}  // namespace virelo
