/*
 * Answers two questions about folders: which real subfolders one holds, and whether one belongs to
 * a given owner and is closed to writing by others. A folder that cannot be opened or examined
 * yields an empty list or false.
 */
#include "engine/platform/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "engine/config/text.h"

namespace virelo {

std::vector<std::u16string> SubfolderNames(const std::u16string& folder) {
  std::vector<std::string> names;
  const int folderFd = open(ToUtf8(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return {};
  // On success the listing owns folderFd and closedir closes it; only the failure branch closes it
  // by hand.
  DIR* listing = fdopendir(folderFd);
  if (listing == nullptr) {
    close(folderFd);
    return {};
  }
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info;
    // Links are not followed, so a link to a folder is left out.
    if (fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode)) {
      names.push_back(name);
    }
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  std::vector<std::u16string> result;
  result.reserve(names.size());
  for (const std::string& name : names) result.push_back(FromUtf8(name));
  return result;
}

bool FolderIsProtected(const std::u16string& path, uint32_t owner) {
  struct stat info;
  if (stat(ToUtf8(path).c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == owner && (info.st_mode & S_IWOTH) == 0;
}

}  // namespace virelo
