/*
 * Runs a command in a child process with its own mount namespace, environment, user and working
 * folder. The parent prepares the output file and the argument and environment arrays, then forks;
 * the child sets up its mounts, drops its rights and executes the command. Output goes to a
 * temporary file that can be read at any time, and the destructor kills a child still running and
 * removes that file. Making the namespace needs root rights, which CanSandbox probes for.
 */
#include "tests/support/sandbox.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <thread>

#include "tests/support/files.h"

extern char** environ;

namespace virelo::test {

namespace {

std::vector<std::string> EnvironmentWith(const Sandbox& sandbox) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const size_t equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  // Applied over the inherited variables: a value replaces or adds one, an empty optional removes
  // it.
  for (const auto& [name, value] : sandbox.environment) {
    if (value) {
      variables[name] = *value;
    } else {
      variables.erase(name);
    }
  }
  std::vector<std::string> out;
  for (const auto& [name, value] : variables) out.push_back(name + "=" + value);
  return out;
}

// The pointers lead into texts, which must stay alive and unchanged until exec; the closing null
// ends the array as execve expects.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child, between fork and exec: system calls only.
[[noreturn]] void EnterAndExec(const Sandbox& sandbox, int output, char** argv, char** envp) {
  dup2(output, 1);
  dup2(output, 2);
  // Private propagation keeps the mounts below from reaching the parent's namespace. Each step has
  // its own exit code, 120 to 124, so a failed setup can be told apart.
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(120);
  for (const std::string& folder : sandbox.readOnly) {
    // Takes two calls, since Linux ignores the read-only flag when a bind mount is first made.
    if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0 ||
        mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      _exit(121);
    }
  }
  for (const std::string& folder : sandbox.hidden) {
    // An empty read-only tmpfs covers what the folder holds.
    if (mount("hidden", folder.c_str(), "tmpfs", MS_RDONLY, "size=4k") != 0) _exit(122);
  }
  if (sandbox.user) {
    // Comes after the mounts, which need root, and changes the user last, because without root the
    // groups could no longer be changed.
    if (setgroups(0, nullptr) != 0 || setgid(*sandbox.user) != 0 || setuid(*sandbox.user) != 0) _exit(123);
  }
  if (chdir(sandbox.workingFolder.c_str()) != 0) _exit(124);
  // No PATH search takes place, so the command's first word must be a path.
  execve(argv[0], argv, envp);
  _exit(127);
}

}  // namespace

bool CanSandbox() {
  if (geteuid() != 0) return false;
  // Root in a container may still lack the right to make mount namespaces.
  const pid_t child = fork();
  if (child == 0) {
    // Tried in a child, so this process keeps its own namespace.
    _exit(unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

SandboxedProcess::SandboxedProcess(const Sandbox& sandbox, const std::vector<std::string>& command) {
  char pattern[] = "/tmp/virelo-sandbox-output-XXXXXX";
  const int output = mkstemp(pattern);
  if (output < 0) throw std::runtime_error("cannot create an output file");
  outputPath_ = pattern;
  std::vector<std::string> arguments = command;
  std::vector<std::string> variables = EnvironmentWith(sandbox);
  // Built before the fork, so the child need not allocate memory.
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(variables);
  pid_ = fork();
  if (pid_ == 0) EnterAndExec(sandbox, output, argv.data(), envp.data());
  // The child has its own copy of the descriptor; the parent reads by path.
  close(output);
  if (pid_ < 0) throw std::runtime_error("cannot fork");
}

SandboxedProcess::~SandboxedProcess() {
  // A zero timeout checks once and reaps a child that has ended; -1 means it still runs.
  if (Wait(0) == -1) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  unlink(outputPath_.c_str());
}

int SandboxedProcess::Wait(int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The stored status makes later calls return at once, as a child can be reaped only once.
  while (status_ == -1) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // A signal maps as in a shell: SIGKILL, 9, gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else if (std::chrono::steady_clock::now() >= end) {
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return status_;
}

std::string SandboxedProcess::Output() const { return ReadFile(outputPath_); }

std::pair<int, std::string> RunSandboxed(const Sandbox& sandbox, const std::vector<std::string>& command) {
  SandboxedProcess process(sandbox, command);
  const int code = process.Wait();
  return {code, process.Output()};
}

}  // namespace virelo::test
