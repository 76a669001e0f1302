#include "engine/platform/file_system.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/platform/win32/wide_text.h"

namespace virelo {

namespace {

struct FileHandle {
  HANDLE handle = INVALID_HANDLE_VALUE;
  explicit FileHandle(HANDLE h) : handle(h) {}
  ~FileHandle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool Valid() const { return handle != INVALID_HANDLE_VALUE; }
};

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// A complete file holding bytes in the folder of path, under a temporary name that is returned;
// nothing is left behind when it cannot be made whole.
std::optional<std::wstring> WriteBeside(const std::u16string& path, std::string_view bytes) {
  const std::wstring folder = Wide(FolderOfPath(path));
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring temporary = folder + L"\\.virelo-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                   std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(attempt);
    // Not inheritable, so that a program started meanwhile (an Open step) does not get it.
    FileHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return std::nullopt;
    }
    const bool complete = WriteAll(file.handle, bytes) && FlushFileBuffers(file.handle);
    CloseHandle(std::exchange(file.handle, INVALID_HANDLE_VALUE));
    if (complete) return temporary;
    DeleteFileW(temporary.c_str());
    return std::nullopt;
  }
  return std::nullopt;
}

bool IsRegularFile(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

}  // namespace

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
  std::u16string path(folder);
  if (!path.empty() && !IsSeparator(path.back())) path += u'\\';
  path += name;
  return path;
}

std::u16string FolderOfPath(std::u16string_view path) {
  const size_t separator = path.find_last_of(u"\\/");
  if (separator == std::u16string_view::npos) return u".";
  // The root of a drive keeps its separator: "C:\" is a folder, "C:" is not.
  if (separator == 2 && path.size() > 2 && path[1] == u':') return std::u16string(path.substr(0, 3));
  return std::u16string(path.substr(0, separator));
}

bool PathExists(const std::u16string& path) {
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ReadFileBytes(const std::u16string& path, size_t maxBytes, std::string& bytes) {
  // Only a disk file: a device or a named pipe could do things when opened or keep us waiting.
  if (!IsRegularFile(path)) return false;
  FileHandle file(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.Valid() || GetFileType(file.handle) != FILE_TYPE_DISK) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.handle, &size) || size.QuadPart < 0 || static_cast<uint64_t>(size.QuadPart) > maxBytes) {
    return false;
  }
  std::string content;
  content.reserve(static_cast<size_t>(size.QuadPart));
  char buffer[65536];
  for (;;) {
    // One byte past the limit is enough to know that a growing file is too large.
    const size_t room = maxBytes - content.size() + 1;
    DWORD read = 0;
    if (!ReadFile(file.handle, buffer, static_cast<DWORD>(std::min(sizeof buffer, room)), &read, nullptr)) {
      return false;
    }
    if (read == 0) break;
    if (read >= room) return false;
    content.append(buffer, read);
  }
  bytes = std::move(content);
  return true;
}

std::u16string ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return FromWide(std::wstring_view(buffer.data(), length));
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

bool FolderIsWritable(const std::u16string& folder) {
  // Access rights on Windows are best learnt by trying: a file that is made and removed at once.
  const std::wstring probe = Wide(folder) + L"\\.virelo-probe-" + std::to_wstring(GetCurrentProcessId());
  const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS;
  CloseHandle(file);
  return true;
}

std::u16string UserConfigBase() {
  PWSTR folder = nullptr;
  std::u16string base;
  if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &folder) == S_OK) {
    base = FromWide(folder);
  }
  CoTaskMemFree(folder);
  return base;
}

void CreatePrivateFolder(const std::u16string& folder) {
  if (folder.empty() || PathExists(folder)) return;
  const std::u16string parent = FolderOfPath(folder);
  if (parent != folder && parent != u".") CreatePrivateFolder(parent);
  // A folder under the user's profile inherits the profile's access list: the user's own.
  CreateDirectoryW(Wide(folder).c_str(), nullptr);
}

bool WriteBytesFile(const std::u16string& path, std::string_view bytes) {
  const std::optional<std::wstring> temporary = WriteBeside(path, bytes);
  if (!temporary) return false;
  // Without the replace flag the move fails when the name exists by now.
  if (MoveFileExW(temporary->c_str(), Wide(path).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  DeleteFileW(temporary->c_str());
  return false;
}

bool ReplaceBytesFile(const std::u16string& path, std::string_view bytes) {
  if (PathExists(path) && !IsRegularFile(path)) return false;
  const std::optional<std::wstring> temporary = WriteBeside(path, bytes);
  if (!temporary) return false;
  if (MoveFileExW(temporary->c_str(), Wide(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  DeleteFileW(temporary->c_str());
  return false;
}

}  // namespace virelo
