/*
 * Moves and clicks the X server's pointer from a Windows program under Wine, by running xdotool
 * through the Unix shell. Each call waits up to 5 s for a marker file that the shell creates,
 * which stands in for an exit code.
 */
#include "tests/windows/x_pointer.h"

#include <windows.h>

#include <filesystem>
#include <random>

#include "engine/config/text.h"
#include "engine/platform/win32/wide_text.h"
#include "tests/windows/engine_instance.h"

namespace virelo::test {

namespace {

// Wine's own export: the Unix name of a Windows path.
std::string UnixPath(const std::filesystem::path& path) {
  using UnixName = char*(CDECL*)(const wchar_t*);
  // Only Wine exports this function; elsewhere the lookup gives null, the path stays empty and
  // RunXdotool returns false.
  const auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName == nullptr) return {};
  char* name = unixName(path.wstring().c_str());
  if (name == nullptr) return {};
  std::string result = name;
  // Wine allocates the name on the process heap and leaves freeing it to the caller.
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// Wine starts a Unix program without waiting for it; the program leaves a file when it is done.
bool RunXdotool(const std::string& arguments) {
  std::random_device random;
  const std::filesystem::path done = std::filesystem::temp_directory_path() / ("virelo-xdotool-" + std::to_string(random()));
  const std::string unixDone = UnixPath(done);
  if (unixDone.empty()) return false;
  // The && creates the marker only after xdotool succeeds, so its failure shows up as a timeout.
  std::wstring line = Wide(FromUtf8("/bin/sh -c \"xdotool " + arguments + " && : >'" + unixDone + "'\""));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  const bool ran = WaitUntil([&] { return std::filesystem::exists(done); }, 5000);
  std::error_code ignored;
  std::filesystem::remove(done, ignored);
  return ran;
}

}  // namespace

bool MoveXPointerBy(int dx, int dy) {
  // The -- ends the options, so a negative distance such as -30 is read as a number.
  return RunXdotool("mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy));
}

bool ClickXPointer(int button) { return RunXdotool("click " + std::to_string(button)); }

}  // namespace virelo::test
