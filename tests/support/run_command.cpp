/*
 * Runs a shell command through a pipe, either blocking the caller or on a second thread while the
 * caller pumps its event loop.
 */
#include "tests/support/run_command.h"

#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "tests/support/x_test_client.h"

namespace virelo::test {

CommandRun RunCommand(const std::string& command) {
  CommandRun run{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  // Reached only after end of output, so the command cannot block on a full pipe.
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

CommandRun RunCommandPumping(const std::string& command) {
  CommandRun run{-1, {}};
  std::atomic<bool> done{false};
  std::thread runner([&] {
    run = RunCommand(command);
    done = true;
  });
  PumpUntil([&] { return done.load(); }, 30000);
  // Waits for the command even if pumping timed out, so run is complete when read.
  runner.join();
  return run;
}

}  // namespace virelo::test
