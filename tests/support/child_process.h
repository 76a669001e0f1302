#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace virelo::test {

// A program the test starts, whose standard output it reads line by line; ended by its pid
// (SIGTERM, then SIGKILL) when this object goes, and with the test process if that dies first.
class ChildProcess {
 public:
  // A quiet program's error output is discarded.
  explicit ChildProcess(const std::vector<std::string>& argv, bool quiet = false);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Waits for the next line the program writes; false when none comes within timeoutMs.
  bool ReadLine(std::string& line, int timeoutMs = 10000);
  // Reads lines until one equals expected.
  bool WaitForLine(const std::string& expected, int timeoutMs = 10000);
  void Signal(int signal);

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string buffered_;
};

}  // namespace virelo::test
