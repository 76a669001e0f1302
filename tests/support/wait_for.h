#pragma once

#include <functional>
#include <string>

namespace virelo::test {

// Polls done until it holds or timeoutMs have passed; whether it held.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);
// Reads what a program writes to fd until it has written line (and its newline); false when it
// ends or stays silent past timeoutMs first.
bool WaitForLineOn(int fd, const std::string& line, int timeoutMs = 10000);

}  // namespace virelo::test
