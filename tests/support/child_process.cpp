/*
 * Starts a program with its standard output on a pipe and hands that output back line by line. The
 * constructor forks and executes, ReadLine gathers chunks in buffered_ and cuts one line off per
 * call, and WaitForLine repeats that under one shared deadline, dropping the lines that do not
 * match. Bytes after a newline stay in buffered_ for the next call.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace virelo::test {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, bool quiet) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  std::vector<std::string> args = argv;
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal would come; a changed parent
    // pid reveals that case.
    if (getppid() != parent) _exit(127);
    dup2(fds[1], STDOUT_FILENO);
    if (quiet) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDERR_FILENO);
    }
    execvp(pointers[0], pointers.data());
    _exit(127);
  }
  close(fds[1]);
  output_ = fds[0];
  if (pid_ < 0) throw std::runtime_error("fork failed");
}

ChildProcess::~ChildProcess() {
  if (output_ >= 0) close(output_);
  if (pid_ <= 0) return;
  // A stopped process would not act on SIGTERM until it was continued.
  kill(pid_, SIGCONT);
  kill(pid_, SIGTERM);
  // The descriptor turns readable when the process ends, which allows a wait of up to 5 s without
  // reaping it. Until waitpid below, the pid cannot pass to another process. If no descriptor can
  // be had, SIGKILL follows at once.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  bool ended = false;
  if (pidfd >= 0) {
    pollfd exited{pidfd, POLLIN, 0};
    int polled;
    do {
      polled = poll(&exited, 1, 5000);
    } while (polled < 0 && errno == EINTR);
    ended = polled > 0;
    close(pidfd);
  }
  if (!ended) kill(pid_, SIGKILL);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

bool ChildProcess::ReadLine(std::string& line, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (buffered_.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd ready{output_, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    char chunk[512];
    const ssize_t count = read(output_, chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) continue;
    // At the end of the output an unfinished last line is not returned; it stays in buffered_.
    if (count <= 0) return false;
    buffered_.append(chunk, static_cast<size_t>(count));
  }
  // With "a\nbc" buffered, line becomes "a" and "bc" remains.
  const size_t end = buffered_.find('\n');
  line = buffered_.substr(0, end);
  buffered_.erase(0, end + 1);
  return true;
}

bool ChildProcess::WaitForLine(const std::string& expected, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string line;
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || !ReadLine(line, static_cast<int>(left))) return false;
    if (line == expected) return true;
  }
}

void ChildProcess::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

}  // namespace virelo::test
