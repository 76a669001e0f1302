#pragma once

#include <functional>

namespace virelo::test {

// Polls done until it holds or timeoutMs have passed; whether it held.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);

}  // namespace virelo::test
