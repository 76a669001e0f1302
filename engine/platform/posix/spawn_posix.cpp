/*
 * Starts programs in sessions of their own: SpawnDetached describes the child's session, signals
 * and descriptors to posix_spawn and leaves a detached thread to collect its exit status, while
 * BecomeSessionLeader makes the session and signal changes from inside a process already forked.
 */
#include "engine/platform/posix/spawn_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace virelo {

namespace {

void Reap(pid_t child) {
  while (waitpid(child, nullptr, 0) == -1 && errno == EINTR) continue;
}

// Closes what it holds when it goes.
struct SpawnSetup {
  SpawnSetup() {
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
};

}  // namespace

std::string SpawnDetached(const std::string& path, const std::vector<std::string>& arguments) {
  // argv needs writable char pointers, and they point into copies, which must not change until
  // posix_spawn has returned.
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  SpawnSetup setup;
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  // Without these flags the signal mask and the default set given above would be ignored.
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);

  // posix_spawn, unlike execvp, never hands a file it cannot execute to a shell.
  pid_t child = 0;
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (const int error = posix_spawn(&child, path.c_str(), &setup.actions, &setup.attributes, argv.data(), environ)) {
    return std::generic_category().message(error);
  }
  // The program may run for hours; the step goes on meanwhile.
  try {
    std::thread(Reap, child).detach();
  } catch (const std::system_error&) {
    Reap(child);
  }
  return {};
}

void BecomeSessionLeader() {
  // setsid fails for a process group leader; a freshly forked child is not one.
  setsid();
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  // SIGKILL and SIGSTOP refuse a new action; the result goes unchecked because theirs is fixed
  // anyway.
  for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &standard, nullptr);
}

}  // namespace virelo
