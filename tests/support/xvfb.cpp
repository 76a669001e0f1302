/*
 * Launches an X server as a child process and learns its display number through a pipe. The server
 * picks a free display itself and writes the number to the descriptor given by -displayfd, which
 * also signals that it is ready. Launching either ends with a usable display name or stops the
 * child and throws. Only the process that created the object stops the server.
 */
#include "tests/support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/server_process.h"

namespace virelo::test {

namespace {

constexpr std::chrono::seconds kStartTimeout{10};
constexpr std::chrono::seconds kStopTimeout{5};

// A variable that is set but empty counts as not set.
bool Verbose() {
  const char* value = std::getenv("VIRELO_XVFB_VERBOSE");
  return value != nullptr && *value != '\0';
}

// The first line Xvfb writes to the pipe, or what it wrote before closing it; nothing when the
// time runs out.
std::optional<std::string> ReadLine(int fd) {
  // One deadline covers the whole line, however many reads it takes.
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  std::string text;
  while (text.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{fd, POLLIN, 0};
    // Once the deadline has passed the remainder may be negative, which poll would take as an
    // endless wait, so it is raised to zero.
    const int polled = poll(&ready, 1, std::max<int>(left.count(), 0));
    if (polled == 0) return std::nullopt;
    char buffer[64];
    const ssize_t count = polled > 0 ? read(fd, buffer, sizeof buffer) : -1;
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return text;
    text.append(buffer, count);
  }
  return text.substr(0, text.find('\n'));
}

}  // namespace

XvfbServer::XvfbServer(const std::vector<std::string>& extraArgs) : owner_(getpid()) {
  std::vector<std::string> after = {"-screen", "0", "1920x1080x24"};
  after.insert(after.end(), extraArgs.begin(), extraArgs.end());
  Launch({"Xvfb", "-noreset", "-nolisten", "tcp"}, after);
}

XvfbServer::XvfbServer(const std::vector<std::string>& before, const std::vector<std::string>& after)
    : owner_(getpid()) {
  Launch(before, after);
}

void XvfbServer::Launch(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  const std::string& program = before.at(0);
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
  }
  // A number above the write end and clear of the standard streams: write end 4 gives 5, write end
  // 1 gives 3.
  const int childFd = std::max(pipeFds[1] + 1, 3);
  ServerLaunch launch;
  launch.args = before;
  launch.args.insert(launch.args.end(), {"-displayfd", std::to_string(childFd)});
  launch.args.insert(launch.args.end(), after.begin(), after.end());
  launch.handOver = pipeFds[1];
  launch.handOverAs = childFd;
  launch.verbose = Verbose();
  pid_ = StartServerProcess(std::move(launch));
  // Saved at once, as the close calls below may change errno.
  const int spawnError = pid_ < 0 ? errno : 0;
  // With the parent's copy closed, a server that dies ends the pipe, and ReadLine returns at once
  // instead of waiting for the timeout.
  close(pipeFds[1]);
  if (pid_ < 0) {
    close(pipeFds[0]);
    pid_ = -1;
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(spawnError));
  }

  const std::optional<std::string> number = ReadLine(pipeFds[0]);
  close(pipeFds[0]);
  if (!number) {
    Fail(program + " did not report its display within " + std::to_string(kStartTimeout.count()) + " s");
  }
  if (number->empty() || number->find_first_not_of("0123456789") != std::string::npos) {
    Fail(program + " ended before reporting its display");
  }
  display_ = ":" + *number;
}

XvfbServer::~XvfbServer() { Stop(); }

void XvfbServer::Fail(const std::string& why) {
  // Stopped here because a throw during construction skips the destructor.
  Stop();
  throw std::runtime_error(why + " (set VIRELO_XVFB_VERBOSE=1 to see its output)");
}

void XvfbServer::Stop() {
  if (pid_ <= 0 || getpid() != owner_) return;
  StopServerProcess(pid_, kStopTimeout);
  pid_ = -1;
}

XvfbServer& SharedXvfb() {
  // If construction throws, the next call tries again.
  static XvfbServer server;
  return server;
}

}  // namespace virelo::test
