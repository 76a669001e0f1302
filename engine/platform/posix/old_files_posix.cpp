/*
 * Walks one folder and unlinks the entries that pass the tests of name, type, owner and age. An
 * entry that cannot be examined or removed is passed over silently.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <memory>

#include "engine/config/text.h"
#include "engine/platform/old_files.h"

namespace virelo {

void RemoveOwnOldFiles(const std::u16string& folder, const std::function<bool(std::u16string_view name)>& matches,
                       int64_t minAgeSeconds) {
  const int folderFd = open(ToUtf8(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return;
  // From here the listing owns folderFd, which stays usable for fstatat and unlinkat until
  // closedir runs.
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(fdopendir(folderFd), closedir);
  if (!listing) {
    close(folderFd);
    return;
  }
  const time_t now = std::time(nullptr);
  while (const dirent* entry = readdir(listing.get())) {
    if (!matches(FromUtf8(entry->d_name))) continue;
    struct stat facts {};
    // With minAgeSeconds at 3600, a file changed 3599 s ago stays and one changed 3600 s ago goes.
    if (fstatat(folderFd, entry->d_name, &facts, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(facts.st_mode) ||
        facts.st_uid != getuid() || now - facts.st_mtime < minAgeSeconds) {
      continue;
    }
    unlinkat(folderFd, entry->d_name, 0);
  }
}

}  // namespace virelo
