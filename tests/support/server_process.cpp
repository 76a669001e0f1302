/*
 * Starts a server as a child process and later ends it. The argument lists are prepared before the
 * fork; the child only adjusts its descriptors and replaces itself. Stopping also reaps the child,
 * so a pid must not be stopped twice.
 */
#include "tests/support/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace virelo::test {

namespace {

// The result points into the strings, which must stay alive and unchanged; exec needs the closing
// null.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

pid_t StartServerProcess(ServerLaunch launch) {
  const std::vector<char*> argv = Pointers(launch.args);
  const std::vector<char*> envp = Pointers(launch.environment);
  char* const* environment = launch.environment.empty() ? environ : envp.data();
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no signal will come, so the child checks for
    // that itself.
    if (getppid() != parent) _exit(127);
    // Duplicating onto another number clears close-on-exec for the server's copy only.
    if (launch.handOver >= 0) dup2(launch.handOver, launch.handOverAs);
    if (!launch.verbose) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    execvpe(argv[0], argv.data(), environment);
    _exit(127);
  }
  return pid;
}

void StopServerProcess(pid_t pid, std::chrono::milliseconds timeout) {
  // Through syscall because glibc 2.36 declares pidfd_open without C linkage.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  // A stopped process would leave SIGTERM pending, so it is woken first.
  kill(pid, SIGCONT);
  kill(pid, SIGTERM);
  bool ended = false;
  if (pidfd >= 0) {
    pollfd exited{pidfd, POLLIN, 0};
    int polled;
    do {
      polled = poll(&exited, 1, static_cast<int>(timeout.count()));
    } while (polled < 0 && errno == EINTR);
    ended = polled > 0;
    close(pidfd);
  }
  // Without a pidfd there was no wait, and the kill follows at once.
  if (!ended) kill(pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace virelo::test
