#include "engine/config/config_folder.h"

#include "engine/config/engine_config.h"
#include "engine/platform/file_system.h"
#include "engine/platform/system_facts.h"

namespace virelo {

std::u16string ConfigFolder() {
  const std::u16string program = ProgramFolder();
  if (FolderIsWritable(program)) return program;
  const std::u16string base = UserConfigBase();
  // Without a home there is nowhere to write: the files stay missing and the defaults apply.
  if (base.empty()) return program;
  const std::u16string folder = JoinPath(base, ConfigFolderName());
  CreatePrivateFolder(folder);
  return folder;
}

}  // namespace virelo
