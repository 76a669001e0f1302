#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "engine/platform/open_target_facts.h"
#include "engine/platform/shell_open.h"
#include "engine/platform/glib/desktop_entry_gio.h"
#include "engine/platform/posix/spawn_posix.h"

namespace virelo {

namespace {

// What a shell searches when PATH is unset.
std::string ProgramSearchPath() {
  if (const char* path = std::getenv("PATH")) return path;
  const size_t size = confstr(_CS_PATH, nullptr, 0);
  std::string standard(size, '\0');
  if (size > 0) confstr(_CS_PATH, standard.data(), size);
  return standard.c_str();
}

class SystemFacts : public OpenTargetFacts {
 public:
  PathKind KindOf(const std::string& path) const override {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return PathKind::Missing;
    if (S_ISDIR(info.st_mode)) return PathKind::Folder;
    if (!S_ISREG(info.st_mode)) return PathKind::Other;
    return access(path.c_str(), X_OK) == 0 ? PathKind::ExecutableFile : PathKind::OtherFile;
  }

  std::optional<std::string> FindProgram(const std::string& name) const override {
    const std::string search = ProgramSearchPath();
    std::string_view rest = search;
    while (true) {
      const size_t colon = rest.find(':');
      std::string folder(rest.substr(0, colon));
      // An empty entry is the current folder, as for a shell.
      const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
      if (KindOf(candidate) == PathKind::ExecutableFile) return candidate;
      if (colon == std::string_view::npos) return std::nullopt;
      rest.remove_prefix(colon + 1);
    }
  }

  bool HasDesktopEntry(const std::string& id) const override { return DesktopEntryExists(id); }
};

}  // namespace

const OpenTargetFacts& SystemOpenTargetFacts() {
  // Never destroyed: a run's thread may still ask while the process ends.
  static const SystemFacts* const facts = new SystemFacts;
  return *facts;
}

std::string OpenWithDesktop(const std::string& target) {
  const std::optional<std::string> opener = SystemOpenTargetFacts().FindProgram("xdg-open");
  if (!opener) return "brak programu xdg-open (pakiet xdg-utils)";
  return SpawnDetached(*opener, {"xdg-open", target});
}

std::string StartProgram(const std::string& path, const std::string& argv0) { return SpawnDetached(path, {argv0}); }

}  // namespace virelo
