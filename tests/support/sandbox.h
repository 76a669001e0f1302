#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace virelo::test {

// How a program is run as a user meets it rather than as the build left it: in a mount
// namespace of its own (needs root), so folders can be made read-only or hidden for it alone.
struct Sandbox {
  std::vector<std::string> readOnly;  // bind-mounted read-only over themselves
  std::vector<std::string> hidden;    // covered by an empty file system, as if moved away
  std::optional<uid_t> user;          // run as this user and its group of the same number
  std::string workingFolder = "/";
  // Variables to set (a value) or to remove (none), over this process's environment.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
};

// Whether this process may make sandboxes: it runs as root and may make mount namespaces.
bool CanSandbox();

// A program started in a sandbox, its standard output and error collected in a file. Killed by
// its pid when this object goes, unless it has ended.
class SandboxedProcess {
 public:
  SandboxedProcess(const Sandbox& sandbox, const std::vector<std::string>& command);
  ~SandboxedProcess();
  SandboxedProcess(const SandboxedProcess&) = delete;
  SandboxedProcess& operator=(const SandboxedProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Waits up to timeoutMs for the end: the exit code, 128 + the signal, or -1 while it runs.
  int Wait(int timeoutMs = 20000);
  std::string Output() const;

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::string outputPath_;
};

// Runs the command to its end (at most 20 s): the exit code and the output.
std::pair<int, std::string> RunSandboxed(const Sandbox& sandbox, const std::vector<std::string>& command);

}  // namespace virelo::test
