#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>

#include "engine/config/text.h"
#include "engine/platform/shell_open.h"

extern char** environ;

namespace virelo {

namespace {

void Reap(pid_t child) {
  while (waitpid(child, nullptr, 0) == -1 && errno == EINTR) continue;
}

}  // namespace

// The target is one argument of xdg-open and never passes a shell, whatever characters it holds.
void ShellOpen(const std::u16string& target) {
  std::string program = "xdg-open";
  std::string argument = ToUtf8(target);
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return;
  // xdg-open may wait for what it opened; the run goes on meanwhile.
  try {
    std::thread(Reap, child).detach();
  } catch (const std::system_error&) {
    Reap(child);
  }
}

}  // namespace virelo
