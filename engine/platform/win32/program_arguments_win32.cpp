#include "engine/platform/program_arguments.h"

#include <windows.h>
#include <shellapi.h>

#include "engine/config/text.h"
#include "engine/platform/win32/wide_text.h"

namespace virelo {

// argv holds the arguments in the ANSI code page, which cannot hold every Polish letter; the
// wide command line holds them all.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return {argv, argv + argc};
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(ToUtf8(FromWide(wide[i])));
  LocalFree(wide);
  return arguments;
}

}  // namespace virelo
