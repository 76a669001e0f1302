/*
 * Deletes the files directly inside one folder whose names the caller's test accepts and whose
 * last write is at least the given age ago. Folders and reparse points are passed over, and a file
 * that cannot be deleted is left without a report.
 */
#include <windows.h>

#include "engine/platform/old_files.h"
#include "engine/platform/win32/wide_text.h"

namespace virelo {

namespace {

// A FILETIME counts steps of 100 nanoseconds, so a minimum age of 60 seconds is 600,000,000 ticks.
constexpr int64_t kFileTimeTicksPerSecond = 10 * 1000 * 1000;

int64_t Ticks(const FILETIME& time) {
  return static_cast<int64_t>(ULARGE_INTEGER{{time.dwLowDateTime, time.dwHighDateTime}}.QuadPart);
}

}  // namespace

// The configuration folder lies in the user's own profile, so every file in it is the user's.
void RemoveOwnOldFiles(const std::u16string& folder, const std::function<bool(std::u16string_view name)>& matches,
                       int64_t minAgeSeconds) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  WIN32_FIND_DATAW entry;
  const HANDLE listing = FindFirstFileExW((Wide(folder) + L"\\*").c_str(), FindExInfoBasic, &entry,
                                          FindExSearchNameMatch, nullptr, 0);
  if (listing == INVALID_HANDLE_VALUE) return;
  do {
    const std::u16string name = FromWide(entry.cFileName);
    // A last write later than now gives a negative age, which keeps the file for any minimum of
    // zero or more.
    if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) || !matches(name) ||
        Ticks(now) - Ticks(entry.ftLastWriteTime) < minAgeSeconds * kFileTimeTicksPerSecond) {
      continue;
    }
    DeleteFileW((Wide(folder) + L"\\" + entry.cFileName).c_str());
  } while (FindNextFileW(listing, &entry));
  FindClose(listing);
}

}  // namespace virelo
