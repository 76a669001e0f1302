/*
 * Holds the starting text of three JSON files and writes each into a folder that has no file of
 * that name yet. The texts are UTF-8 bytes and go to disk as they stand.
 */
#include "engine/config/starter_files.h"

#include "engine/platform/file_system.h"

namespace virelo {

std::string_view StarterConfigFile() {
  return "{\n"
         "  \"segmentColor\": \"#3498DB\",\n"
         "  \"toggleKey\": \"x\"\n"
         "}\n";
}

// Uses the "key" shorthand, which ReadAction turns into click steps.
std::string_view StarterWheelsFile() {
  return "{\n"
         "  \"wheels\": [\n"
         "    {\n"
         "      \"name\": \"Kolo 1\",\n"
         "      \"actions\": [\n"
         "        { \"name\": \"Funkcja 1\", \"key\": \"1\" },\n"
         "        { \"name\": \"Funkcja 2\", \"key\": \"2\" },\n"
         "        { \"name\": \"Funkcja 3\", \"key\": \"3\" },\n"
         "        { \"name\": \"Funkcja 4\", \"key\": \"4\" },\n"
         "        { \"name\": \"Funkcja 5\", \"key\": \"5\" },\n"
         "        { \"name\": \"Funkcja 6\", \"key\": \"6\" },\n"
         "        { \"name\": \"Funkcja 7\", \"key\": \"7\" },\n"
         "        { \"name\": \"Funkcja 8\", \"key\": \"8\" }\n"
         "      ]\n"
         "    }\n"
         "  ]\n"
         "}\n";
}

// Needs the long "steps" form because the shorthand yields only clicks, while here alt must stay
// down until tab has been clicked.
std::string_view StarterVoiceFile() {
  // The literal is split after \x85 because the next letter, c, is a hex digit and would otherwise
  // be taken into the escape.
  return "{\n"
         "  \"actions\": [\n"
         "    { \"name\": \"Prze\xC5\x82\xC4\x85" "cz okno\", \"voice\": \"prze\xC5\x82\xC4\x85" "cz okno\",\n"
         "      \"steps\": [ { \"key\": \"alt\", \"action\": \"hold\" },\n"
         "                 { \"key\": \"tab\", \"action\": \"click\" },\n"
         "                 { \"key\": \"alt\", \"action\": \"release\" } ] }\n"
         "  ]\n"
         "}\n";
}

void WriteDefaultFiles(const std::u16string& folder) {
  const struct {
    std::u16string_view name;
    std::string_view content;
  } files[] = {
      {kConfigFileName, StarterConfigFile()},
      {kWheelsFileName, StarterWheelsFile()},
      {kVoiceFileName, StarterVoiceFile()},
  };
  for (const auto& file : files) {
    const std::u16string path = JoinPath(folder, file.name);
    // Checked file by file: a folder that has only voice.json gains the other two.
    if (!PathExists(path)) WriteBytesFile(path, file.content);
  }
}

}  // namespace virelo
