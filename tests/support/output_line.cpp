/*
 * Polls and reads a descriptor against one deadline for the whole wait, so steady output without
 * the line cannot prolong it.
 */
#include "tests/support/output_line.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>

namespace virelo::test {

bool WaitForLineOn(int fd, const std::string& line, int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string written;
  // Searches everything read so far, since a line may arrive split over several reads.
  while (written.find(line + "\n") == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd readable{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) return false;
    char bytes[256];
    const ssize_t got = read(fd, bytes, sizeof bytes);
    // Zero means the writer has closed its end.
    if (got <= 0) return false;
    written.append(bytes, static_cast<size_t>(got));
  }
  return true;
}

}  // namespace virelo::test
