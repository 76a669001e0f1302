#pragma once

#include <cstdint>

namespace virelo {

// When to start a helper again after it died or stalled: 100 ms, doubling up to 30 s, back to
// 100 ms once a run has stayed healthy for a minute. A library that fails on load or on every
// call then costs a few restarts a minute, not hundreds a second.
struct RestartBackoff {
  static constexpr uint64_t kFirstDelayMs = 100;
  static constexpr uint64_t kLongestDelayMs = 30'000;
  static constexpr uint64_t kHealthyRunMs = 60'000;

  uint64_t nextDelayMs = kFirstDelayMs;
  int failuresInARow = 0;
};

// A run that started at startedMs failed at nowMs: the wait before the next start.
uint64_t DelayAfterFailure(RestartBackoff& backoff, uint64_t startedMs, uint64_t nowMs);

}  // namespace virelo
