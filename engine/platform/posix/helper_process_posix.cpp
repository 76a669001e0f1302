/*
 * Starts a helper as a child process joined to the engine by a socket pair, and moves bytes both
 * ways. Send and Receive alternate between waiting for the socket, where the stop flag and
 * deadline are checked, and one non-blocking transfer. Start sets pid_ and channel_ together and
 * End resets both; a failed transfer calls End itself, so the next transfer of at least one byte
 * finds channel_ at -1 and reports Gone.
 */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "engine/config/text.h"
#include "engine/platform/helper_process.h"

namespace virelo {

namespace {

// Must equal kChannel in helper_channel_posix.cpp.
constexpr int kChannelInHelper = 3;
constexpr int kStopCheckMs = 100;

enum class Readiness { Ready, Stopped, TimedOut };

// Waits until the channel is ready for events, the stop flag is raised or the deadline passes.
Readiness WaitForChannel(int channel, short events, const std::atomic<bool>& stop, HelperProcess::Deadline deadline) {
  while (!stop.load()) {
    int waitMs = kStopCheckMs;
    if (deadline != HelperProcess::kNoDeadline) {
      // Rounded up, so that 0.4 ms left still waits 1 ms instead of counting as passed. With 250
      // ms left and nothing happening, the waits are 100, 100 and 50 ms.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return Readiness::TimedOut;
      if (left.count() < waitMs) waitMs = static_cast<int>(left.count());
    }
    pollfd ready{channel, events, 0};
    const int polled = poll(&ready, 1, waitMs);
    if (polled > 0) return Readiness::Ready;
    if (polled < 0 && errno != EINTR) return Readiness::Ready;  // the next read or write reports the fault
  }
  return Readiness::Stopped;
}

HelperProcess::Transfer TransferOf(Readiness readiness) {
  return readiness == Readiness::Stopped ? HelperProcess::Transfer::Stopped : HelperProcess::Transfer::TimedOut;
}

// True only when the child has been reaped here; after false it still needs a waitpid.
bool WaitForExit(int pid, int waitMs) {
  if (waitMs <= 0) return waitpid(pid, nullptr, WNOHANG) == pid;
  // Through syscall because glibc 2.36 declares pidfd_open without C linkage.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  // Without a pidfd there is nothing to wait on, so the child is checked once and waitMs goes
  // unused.
  if (pidfd < 0) return waitpid(pid, nullptr, WNOHANG) == pid;
  pollfd exited{pidfd, POLLIN, 0};
  int polled;
  do {
    polled = poll(&exited, 1, waitMs);
  } while (polled < 0 && errno == EINTR);
  close(pidfd);
  return polled > 0 && waitpid(pid, nullptr, WNOHANG) == pid;
}

}  // namespace

bool HelperProcess::Start(const std::u16string& program) {
  // A helper still running is ended first, or its process and socket would be lost when the
  // members are overwritten.
  End(0);
  const std::string path = ToUtf8(program);
  int channel[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) return false;
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls until exec. The helper must not outlive the engine.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the engine died between fork and prctl, no death signal will come; the changed parent id
    // reveals it.
    if (getppid() != parent) _exit(127);
    dup2(channel[1], kChannelInHelper);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execv(path.c_str(), argv);
    // After a failed exec this is still a copy of the engine, so it must leave without returning
    // or running exit handlers.
    _exit(127);
  }
  // While the engine held this end too, the helper's death would never show as end of stream on
  // channel[0].
  close(channel[1]);
  if (pid < 0) {
    close(channel[0]);
    return false;
  }
  pid_ = pid;
  channel_ = channel[0];
  return true;
}

HelperProcess::Transfer HelperProcess::Send(std::string_view head, std::string_view body,
                                            const std::atomic<bool>& stop, Deadline deadline) {
  for (std::string_view part : {head, body}) {
    while (!part.empty()) {
      if (channel_ < 0) return Transfer::Gone;
      if (const Readiness ready = WaitForChannel(channel_, POLLOUT, stop, deadline); ready != Readiness::Ready) {
        // Part of the message may already be sent, say 100 of 250 bytes, so the stream cannot be
        // reused for another message.
        End(0);
        return TransferOf(ready);
      }
      // No SIGPIPE: a helper that died must not take the engine with it.
      const ssize_t sent = send(channel_, part.data(), part.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      // Ready was only a hint; going round again also rechecks the stop flag and the deadline.
      if (sent < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (sent <= 0) {
        End(0);
        return Transfer::Gone;
      }
      part.remove_prefix(static_cast<size_t>(sent));
    }
  }
  return Transfer::Complete;
}

HelperProcess::Transfer HelperProcess::Receive(char* buffer, size_t size, const std::atomic<bool>& stop,
                                               Deadline deadline) {
  while (size > 0) {
    if (channel_ < 0) return Transfer::Gone;
    if (const Readiness ready = WaitForChannel(channel_, POLLIN, stop, deadline); ready != Readiness::Ready) {
      End(0);
      return TransferOf(ready);
    }
    const ssize_t got = recv(channel_, buffer, size, MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {
      End(0);
      return Transfer::Gone;
    }
    buffer += got;
    size -= static_cast<size_t>(got);
  }
  return Transfer::Complete;
}

long HelperProcess::ReceiveSome(char* buffer, size_t size, int timeoutMs) {
  if (channel_ < 0) return -1;
  pollfd ready{channel_, POLLIN, 0};
  const int polled = poll(&ready, 1, timeoutMs);
  // An interrupted wait returns 0 as well, so 0 can come before timeoutMs has passed.
  if (polled == 0 || (polled < 0 && errno == EINTR)) return 0;
  const ssize_t got = recv(channel_, buffer, size, MSG_DONTWAIT);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
  if (got <= 0) {
    End(0);
    return -1;
  }
  return got;
}

void HelperProcess::End(int waitMs) {
  if (channel_ >= 0) {
    // Closed before the wait: the end of stream is what tells the helper to finish within waitMs.
    close(channel_);
    channel_ = -1;
  }
  if (pid_ <= 0) return;
  if (!WaitForExit(pid_, waitMs)) {
    kill(pid_, SIGKILL);
    // SIGKILL cannot be ignored, so this blocking wait ends, and it leaves no zombie behind.
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
}

}  // namespace virelo
