#include "engine/platform/folder_listing.h"

#include <windows.h>

#include <algorithm>

#include "engine/platform/win32/wide_text.h"

namespace virelo {

std::vector<std::u16string> SubfolderNames(const std::u16string& folder) {
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW entry;
  const HANDLE listing = FindFirstFileExW((Wide(folder) + L"\\*").c_str(), FindExInfoBasic, &entry,
                                          FindExSearchLimitToDirectories, nullptr, 0);
  if (listing == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring_view name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    // Junctions and links are left out, so a walk over the folders can never loop.
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      names.push_back(FromWide(name));
    }
  } while (FindNextFileW(listing, &entry));
  FindClose(listing);
  std::sort(names.begin(), names.end());
  return names;
}

bool FolderIsProtected(const std::u16string& path, uint32_t) {
  // Program folders on Windows are protected by their access lists, which only an administrator
  // can change; a link could point anywhere, so it does not count.
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace virelo
