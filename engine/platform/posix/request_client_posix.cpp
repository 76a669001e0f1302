// The client side of the request socket; the framing is told in request_socket_posix.cpp.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "engine/platform/request_framing.h"
#include "engine/platform/request_socket.h"

namespace virelo {

namespace {

using Clock = std::chrono::steady_clock;

// An engine that does not answer within this is taken as not answering at all.
constexpr auto kAnswerWait = std::chrono::seconds(5);

struct Connection {
  int fd = -1;
  ~Connection() {
    if (fd >= 0) close(fd);
  }
};

// The time left is rounded down to whole milliseconds, so less than 1 ms counts as expired. An
// interrupted poll goes round again with the time recomputed, so signals cannot stretch the
// deadline. True also covers a hang-up or an error on the socket; the send or recv that follows
// finds out which.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd watched{fd, events, 0};
    const int ready = poll(&watched, 1, static_cast<int>(left));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

// Sends first and waits only when the socket's buffer is full, dropping from bytes what each send
// took. MSG_NOSIGNAL turns a closed peer into an error return; without it SIGPIPE could end the
// process.
bool SendAll(int fd, std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<size_t>(sent));
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFor(fd, POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

// Never asks for more than is still missing: 5000 bytes take at least two reads, up to 4096 and
// then the other 904. A count of 0 succeeds at once; on failure bytes may hold a part.
bool ReceiveExactly(int fd, std::string& bytes, size_t count, Clock::time_point deadline) {
  bytes.clear();
  char buffer[4096];
  while (bytes.size() < count) {
    if (!WaitFor(fd, POLLIN, deadline)) return false;
    const ssize_t n = recv(fd, buffer, std::min(sizeof buffer, count - bytes.size()), MSG_DONTWAIT);
    if (n > 0) {
      bytes.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      return false;
    }
  }
  return true;
}

// The kernel supplies the user id, not the peer itself; a failed query counts as another user.
bool PeerIsUs(int fd) {
  struct ucred peer {};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

}  // namespace

RequestOutcome SendEngineRequest(RequestKind kind, uint32_t number, std::string_view data, std::string& answer) {
  const std::string path = RequestSocketPath();
  // sun_path must also hold the closing NUL that the memcpy below copies, so a path exactly as
  // long as the array is already too long.
  if (path.empty() || path.size() >= sizeof(sockaddr_un::sun_path)) return RequestOutcome::NotRunning;
  const std::string folder = path.substr(0, path.rfind('/'));
  struct stat facts {};
  if (lstat(folder.c_str(), &facts) != 0) return RequestOutcome::NotRunning;
  // Whoever could put a socket in a folder that is not ours, or behind a link, could read what
  // we send and answer in the engine's name.
  if (!S_ISDIR(facts.st_mode) || facts.st_uid != getuid()) {
    answer = folder + " is not a folder of this user (or is a link); nothing was sent";
    return RequestOutcome::Refused;
  }
  Connection connection{socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (connection.fd < 0 ||
      connect(connection.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return RequestOutcome::NotRunning;
  }
  if (!PeerIsUs(connection.fd)) {
    answer = "the program listening at " + path + " does not run as this user; nothing was sent";
    return RequestOutcome::Refused;
  }
  // One deadline covers the send and both receives: if sending takes 2 s, 3 s remain for the
  // answer.
  const Clock::time_point deadline = Clock::now() + kAnswerWait;
  const std::string frame = RequestFrame(static_cast<uint32_t>(kind), number, data);
  std::string length;
  if (!SendAll(connection.fd, frame, deadline) || !ReceiveExactly(connection.fd, length, 4, deadline)) {
    return RequestOutcome::NoAnswer;
  }
  const uint32_t size = AnnouncedLength(length);
  // The limit is tested before reading, so a larger announcement never makes answer grow. A length
  // of 0 is a valid, empty answer.
  if (size > kMaxRequestBytes || !ReceiveExactly(connection.fd, answer, size, deadline)) {
    return RequestOutcome::NoAnswer;
  }
  return RequestOutcome::Answered;
}

}  // namespace virelo
