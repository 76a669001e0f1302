/*
 * Tests the condition before the clock, so done runs at least once even with a timeout of zero,
 * then sleeps a millisecond.
 */
#include "tests/support/wait_for.h"

#include <chrono>
#include <thread>

namespace virelo::test {

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace virelo::test
