/*
 * Works out each wait before a helper is started again, from a record the caller keeps between
 * failures.
 */
#include "engine/core/restart_backoff.h"

#include <algorithm>

namespace virelo {

uint64_t DelayAfterFailure(RestartBackoff& backoff, uint64_t startedMs, uint64_t nowMs) {
  // Were nowMs smaller, the unsigned subtraction would wrap and pass for a healthy run.
  if (nowMs >= startedMs && nowMs - startedMs >= RestartBackoff::kHealthyRunMs) {
    backoff.nextDelayMs = RestartBackoff::kFirstDelayMs;
    backoff.failuresInARow = 0;
  }
  const uint64_t delay = backoff.nextDelayMs;
  backoff.nextDelayMs = std::min(delay * 2, RestartBackoff::kLongestDelayMs);
  ++backoff.failuresInARow;
  return delay;
}

}  // namespace virelo
