#pragma once

#include <chrono>
#include <cstdint>

namespace virelo {

// Milliseconds of a monotonic clock, the time base of every engine timing.
inline uint64_t TickCount() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace virelo
