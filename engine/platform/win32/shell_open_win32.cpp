#include "engine/platform/shell_open.h"

#include <windows.h>
#include <shellapi.h>

#include "engine/platform/win32/wide_text.h"

namespace virelo {

// The shell decides what the target is: an address, a document or a program, one string that no
// command line is built from.
std::u16string ShellOpen(const std::u16string& target) {
  ShellExecuteW(nullptr, L"open", Wide(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return {};
}

}  // namespace virelo
