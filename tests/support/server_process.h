#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace virelo::test {

// How a test starts a server program of its own.
struct ServerLaunch {
  std::vector<std::string> args;  // args[0] is looked for on PATH
  std::vector<std::string> environment;  // NAME=value entries; empty: this process's environment
  int handOver = -1;  // a descriptor the server gets as number handOverAs
  int handOverAs = -1;
  bool verbose = false;  // otherwise its output is discarded
};

// Forks and runs the server, which is killed if the test process dies first. -1 (with errno)
// when it cannot be started.
pid_t StartServerProcess(ServerLaunch launch);
// Asks the server to end, kills it when it has not after the timeout, and collects it.
void StopServerProcess(pid_t pid, std::chrono::milliseconds timeout);

}  // namespace virelo::test
