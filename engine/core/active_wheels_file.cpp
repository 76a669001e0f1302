/*
 * Keeps the engine's record of its active wheels file in step with what was loaded or chosen.
 * After a load, TakeWheelsSource records the source and warns of a refused file; after a choice,
 * KeepActiveWheelsFile records the path and has NameInConfig write it to config.json. Both manage
 * reportedWheelsFile, the last refused path a warning was given for.
 */
#include "engine/core/active_wheels_file.h"

#include <optional>

#include "engine/config/config_member.h"
#include "engine/config/json.h"
#include "engine/config/starter_files.h"
#include "engine/config/text.h"
#include "engine/core/engine_state.h"
#include "engine/core/warning.h"
#include "engine/platform/file_system.h"

namespace virelo {

namespace {

constexpr std::u16string_view kWheelsFileKey = u"wheelsFile";

// Empty when config.json now names path (or, for default.json, names nothing); otherwise why not.
std::u16string NameInConfig(const std::u16string& path) {
  const std::u16string folder = EngineConfigFolder();
  const std::u16string configPath = JoinPath(folder, kConfigFileName);
  // No value stands for default.json. The paths are compared as spelt, so another spelling of the
  // same file is written out by name.
  const std::optional<std::u16string> value =
      path == JoinPath(folder, kWheelsFileName) ? std::nullopt : std::optional<std::u16string>(path);
  if (!PathExists(configPath)) {
    const std::optional<std::u16string> text = WithStringMember(u"{}", kWheelsFileKey, value);
    return WriteBytesFile(configPath, ToUtf8(*text) + "\n") ? u"" : u"nie można utworzyć config.json";
  }
  std::u16string text;
  if (!ReadTextFile(configPath, text)) return u"nie można odczytać config.json";
  const std::optional<std::u16string> changed = WithStringMember(text, kWheelsFileKey, value);
  if (!changed) return u"config.json nie jest poprawnym plikiem JSON";
  // Choosing the file already named leaves config.json unwritten.
  if (*changed == text) return {};
  return ReplaceBytesFile(configPath, ToUtf8(*changed)) ? u"" : u"nie można zapisać config.json";
}

}  // namespace

void TakeWheelsSource(const WheelsSource& source) {
  EngineState& state = Engine();
  state.activeWheelsFile = source.path;
  if (source.refused.empty()) {
    // A load without a refusal forgets the reported path, so the same file is reported again if it
    // fails later.
    state.reportedWheelsFile.clear();
    return;
  }
  // Every reload would say it again while the file stays as it is.
  if (source.refused == state.reportedWheelsFile) return;
  state.reportedWheelsFile = source.refused;
  ShowWarningSoon(u"Virelo",
                   u"Nie udało się wczytać kół z pliku " + source.refused +
                       u" (nie można go odczytać albo nie ma w nim koła z funkcjami).\nVirelo używa kół z pliku " +
                       source.path + u".");
}

void KeepActiveWheelsFile(const std::u16string& path) {
  EngineState& state = Engine();
  // Recorded before config.json is touched: the choice holds for now even when it cannot be saved,
  // as the warning below says.
  state.activeWheelsFile = path;
  state.reportedWheelsFile.clear();
  const std::u16string refusal = NameInConfig(path);
  if (refusal.empty()) return;
  ShowWarningSoon(u"Virelo", u"Virelo używa teraz kół z pliku " + path + u", ale nie zapisał tego wyboru (" + refusal +
                                  u"): po ponownym wczytaniu ustawień wrócą koła z poprzedniego pliku.");
}

}  // namespace virelo
