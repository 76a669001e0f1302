/*
 * Opens a target given as text: it is turned into UTF-8, PlanOpen chooses a way with the help of
 * facts read from the file system, PATH and the desktop entries, and Start carries that way out.
 * Failures travel back as text, with an empty string meaning success, and ShellOpen wraps them in
 * a message that names the target.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "engine/config/text.h"
#include "engine/input/open_target.h"
#include "engine/platform/open_target_facts.h"
#include "engine/platform/shell_open.h"
#include "engine/platform/glib/desktop_entry_gio.h"
#include "engine/platform/posix/spawn_posix.h"

namespace virelo {

namespace {

// What a shell searches when PATH is unset.
std::string ProgramSearchPath() {
  // A PATH that is set but empty is returned as it is, and FindProgram then looks in the current
  // folder alone.
  if (const char* path = std::getenv("PATH")) return path;
  const size_t size = confstr(_CS_PATH, nullptr, 0);
  std::string standard(size, '\0');
  if (size > 0) confstr(_CS_PATH, standard.data(), size);
  // confstr counts the closing NUL in size; going through c_str() leaves it out of the result.
  return standard.c_str();
}

class SystemFacts : public OpenTargetFacts {
 public:
  PathKind KindOf(const std::string& path) const override {
    struct stat info {};
    // stat follows links, so a link to a folder is a folder and a dangling link is missing.
    if (stat(path.c_str(), &info) != 0) return PathKind::Missing;
    if (S_ISDIR(info.st_mode)) return PathKind::Folder;
    if (!S_ISREG(info.st_mode)) return PathKind::Other;
    return access(path.c_str(), X_OK) == 0 ? PathKind::ExecutableFile : PathKind::OtherFile;
  }

  // With PATH "/a::/b" this tries /a/name, ./name and /b/name in that order; folders and files
  // without execute permission are passed over.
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

namespace {

// Empty when started, otherwise why not.
std::string Start(const OpenPlan& plan, const std::string& target) {
  switch (plan.way) {
    case OpenPlan::Way::Desktop:
      if (const std::optional<std::string> opener = SystemOpenTargetFacts().FindProgram("xdg-open")) {
        return SpawnDetached(*opener, {"xdg-open", plan.subject});
      }
      return "brak programu xdg-open (pakiet xdg-utils)";
    case OpenPlan::Way::Program:
      // The target as it was asked for becomes argv[0], while plan.subject is the file that runs.
      return SpawnDetached(plan.subject, {target});
    case OpenPlan::Way::DesktopEntry:
      return StartDesktopEntry(plan.subject);
    case OpenPlan::Way::Nothing:
      break;
  }
  // Empty reads as started, so ShellOpen must turn Way::Nothing away before it calls Start.
  return {};
}

}  // namespace

std::u16string ShellOpen(const std::u16string& target) {
  const std::string bytes = ToUtf8(target);
  const OpenPlan plan = PlanOpen(bytes, SystemOpenTargetFacts());
  if (plan.way == OpenPlan::Way::Nothing) {
    return u"Nie można otworzyć „" + target +
           u"”: to nie jest adres, istniejący plik ani folder, program ani aplikacja.";
  }
  const std::string failure = Start(plan, bytes);
  if (failure.empty()) return {};
  return u"Nie udało się otworzyć „" + target + u"”: " + FromUtf8(failure);
}

}  // namespace virelo
