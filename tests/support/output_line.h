#pragma once

#include <string>

namespace virelo::test {

// Reads what a program writes to fd until it has written line (and its newline); false when it
// ends or stays silent past timeoutMs first.
bool WaitForLineOn(int fd, const std::string& line, int timeoutMs = 10000);

}  // namespace virelo::test
