#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace virelo::test {

struct BoundedRun {
  int exitCode = -1;  // -1 when the program did not exit normally
  bool timedOut = false;
  double seconds = 0;
  long peakKilobytes = 0;  // the most memory the program held at once
  std::string output;      // standard output and standard error, interleaved
};

// Whether this build runs under the address sanitizer, whose runtime reserves terabytes of
// address space, so that a limit on it cannot be set.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// Runs command (a program and its arguments, no shell) with the address space limited to
// addressSpaceMegabytes through prlimit --as (not in sanitized builds), and kills it when it has
// not ended after timeout.
BoundedRun RunBounded(const std::vector<std::string>& command, long addressSpaceMegabytes,
                      std::chrono::milliseconds timeout);

}  // namespace virelo::test
