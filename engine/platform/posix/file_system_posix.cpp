#include "engine/platform/file_system.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <utility>

#include "engine/config/text.h"

namespace virelo {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Moves a complete file to its name unless that name exists by now.
bool MoveIntoPlaceWithoutReplacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the no-replace rename still refuse a hard link over an existing name.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

// The process's file mode mask. Read from the kernel's status instead of set and put back, which
// would give threads creating files at that moment a mask of 0.
mode_t CurrentUmask() {
  FILE* status = std::fopen("/proc/self/status", "re");
  if (status == nullptr) return 022;
  char line[256];
  unsigned mask = 022;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
  }
  std::fclose(status);
  return static_cast<mode_t>(mask & 0777);
}

// A complete file holding bytes in the folder of path, under a temporary name that is returned;
// nothing is left behind when it cannot be made whole.
std::optional<std::string> WriteBeside(const std::u16string& path, std::string_view bytes) {
  std::string temporary = ToUtf8(JoinPath(FolderOfPath(path), u".virelo-XXXXXX"));
  // Close-on-exec, so that a program started meanwhile (an Open step) does not inherit it.
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  bool complete = WriteAll(fd, bytes) && fsync(fd) == 0;
  complete = close(fd) == 0 && complete;
  // Files are read by people too: the usual permissions, not mkostemp's 0600.
  complete = complete && chmod(temporary.c_str(), 0666 & ~CurrentUmask()) == 0;
  if (complete) return temporary;
  unlink(temporary.c_str());
  return std::nullopt;
}

}  // namespace

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
  std::u16string path(folder);
  path += u'/';
  path += name;
  return path;
}

std::u16string FolderOfPath(std::u16string_view path) {
  const size_t separator = path.rfind(u'/');
  if (separator == std::u16string_view::npos) return u".";
  return std::u16string(path.substr(0, separator));
}

bool PathExists(const std::u16string& path) {
  struct stat info;
  return lstat(ToUtf8(path).c_str(), &info) == 0;
}

bool ReadFileBytes(const std::u16string& path, size_t maxBytes, std::string& bytes) {
  const std::string name = ToUtf8(path);
  // Anything but a regular file is refused before it is opened: opening a device can do things,
  // and a FIFO would keep the caller waiting for a writer.
  struct stat info;
  if (stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  // The name may have been swapped for something else since.
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uintmax_t>(info.st_size) <= maxBytes;
  std::string content;
  if (ok) content.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  while (ok) {
    // One byte past the limit is enough to know that a growing file is too large.
    const size_t room = maxBytes - content.size() + 1;
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, room));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) break;
    ok = n > 0 && static_cast<size_t>(n) < room;
    if (ok) content.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  if (ok) bytes = std::move(content);
  return ok;
}

std::u16string ExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  return FromUtf8(std::string_view(buffer, static_cast<size_t>(length)));
}

bool FolderIsWritable(const std::u16string& folder) {
  return faccessat(AT_FDCWD, ToUtf8(folder).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::u16string UserConfigBase() {
  const char* config = getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return FromUtf8(config);
  std::string home;
  if (const char* variable = getenv("HOME"); variable != nullptr && variable[0] == '/') {
    home = variable;
  } else {
    passwd entry;
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_dir[0] == '/') {
      home = found->pw_dir;
    }
  }
  if (home.empty()) return {};
  return FromUtf8(home + "/.config");
}

void CreatePrivateFolder(const std::u16string& folder) {
  const std::string path = ToUtf8(folder);
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    mkdir(path.substr(0, end).c_str(), 0700);
    if (end == std::string::npos) break;
  }
}

bool WriteBytesFile(const std::u16string& path, std::string_view bytes) {
  const std::optional<std::string> temporary = WriteBeside(path, bytes);
  if (!temporary) return false;
  if (MoveIntoPlaceWithoutReplacing(*temporary, ToUtf8(path))) return true;
  unlink(temporary->c_str());
  return false;
}

bool ReplaceBytesFile(const std::u16string& path, std::string_view bytes) {
  const std::string target = ToUtf8(path);
  // A device, a FIFO or a folder of that name stays: writing there would be no file, or no write.
  struct stat info;
  if (stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return false;
  const std::optional<std::string> temporary = WriteBeside(path, bytes);
  if (!temporary) return false;
  if (rename(temporary->c_str(), target.c_str()) == 0) return true;
  unlink(temporary->c_str());
  return false;
}

}  // namespace virelo
