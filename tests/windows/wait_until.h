#pragma once

#include <functional>

namespace virelo::test {

// Polls condition every 20 ms for at most timeoutMs, dispatching the thread's window messages.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

}  // namespace virelo::test
