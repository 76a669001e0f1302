/*
 * The helper's reads and writes on the one socket it inherits as descriptor 3. ReadExactly and
 * WriteAll block and loop until every byte has moved, while ReadSome and WriteSome transfer once
 * without blocking and leave the rest to the caller. Nothing is remembered between calls.
 */
#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/platform/helper_channel.h"

namespace virelo::helper_channel {

namespace {

constexpr int kChannel = 3;

}  // namespace

bool ReadExactly(char* buffer, size_t size) {
  while (size > 0) {
    const ssize_t got = read(kChannel, buffer, size);
    if (got < 0 && errno == EINTR) continue;
    // Zero means the engine closed its end. Bytes read before that are already in buffer, although
    // the result is false.
    if (got <= 0) return false;
    buffer += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

bool WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    // No SIGPIPE: an engine that went away ends the helper through its own checks.
    const ssize_t written = send(kChannel, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

Wait WaitReadable(int timeoutMs) {
  pollfd ready{kChannel, POLLIN, 0};
  int polled;
  do {
    polled = poll(&ready, 1, timeoutMs);
  } while (polled < 0 && errno == EINTR);
  // A hang-up also makes poll return above 0, so a closed channel counts as Ready and the
  // following ReadSome returns 0.
  if (polled < 0) return Wait::Broken;
  return polled == 0 ? Wait::TimedOut : Wait::Ready;
}

long ReadSome(char* buffer, size_t size) {
  ssize_t got;
  do {
    got = recv(kChannel, buffer, size, MSG_DONTWAIT);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? -2 : -1;
  return got;
}

long WriteSome(std::string_view bytes) {
  ssize_t written;
  do {
    written = send(kChannel, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (written < 0 && errno == EINTR);
  // A full send buffer is no fault: 0 tells the caller to keep its bytes.
  if (written < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  return written;
}

void KeepUnreadBytesFew() {
  // The kernel doubles the number and keeps a minimum of its own.
  const int bytes = 2048;
  setsockopt(kChannel, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

}  // namespace virelo::helper_channel
