#pragma once

// What another program on the desktop sees: programs started for a benchmark, and the time until
// a row of the screen's pixels changes.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/compositing_manager.h"

extern char** environ;

namespace virelo::bench {

// A program started with arguments and extra environment entries, ended with SIGTERM by its pid.
// When waitForLine is set it counts as started once it has written a line to standard output.
class StartedProgram {
 public:
  StartedProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                 bool waitForLine) {
    std::vector<std::string> environment(extraEnvironment);
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    std::vector<char*> argv, envp;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (waitForLine) posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    bool running = spawned == 0;
    if (running && waitForLine) {
      char line[64];
      pollfd ready{out[0], POLLIN, 0};
      running = poll(&ready, 1, 10000) == 1 && read(out[0], line, sizeof line) > 0;
    }
    close(out[0]);
    if (!running) throw std::runtime_error(arguments[0] + " did not start");
  }
  ~StartedProgram() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

 private:
  pid_t pid_ = -1;
};

// One row of the screen as the desktop shows it.
inline std::vector<uint32_t> ScreenRow(xcb_connection_t* connection, int y, int width) {
  return test::ScreenPixels(connection, 0, y, width, 1);
}

// Waits until the whole row shows colour (0x00RRGGBB), for at most five seconds (a compositing
// manager that has just started paints the desktop a moment later); the row as it is then.
inline std::vector<uint32_t> RowOfColour(xcb_connection_t* connection, int y, int width, uint32_t colour) {
  const std::vector<uint32_t> expected(static_cast<size_t>(width), colour);
  for (int i = 0; i < 500; ++i) {
    std::vector<uint32_t> row = ScreenRow(connection, y, width);
    if (row == expected) return row;
    usleep(10000);
  }
  return ScreenRow(connection, y, width);
}

// Reads the row every 0.2 ms until it differs from before (or, with differs false, until it is
// like before again); the milliseconds from start, or a negative number after five seconds.
inline double MillisUntilRow(xcb_connection_t* connection, int y, const std::vector<uint32_t>& before, bool differs,
                             std::chrono::steady_clock::time_point start) {
  using Clock = std::chrono::steady_clock;
  while (Clock::now() - start < std::chrono::seconds(5)) {
    const std::vector<uint32_t> row = ScreenRow(connection, y, static_cast<int>(before.size()));
    if (!row.empty() && (row != before) == differs) {
      return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    // The server composites windows of another depth onto the screen when it has nothing else
    // to do; a watcher that never lets it rest would hold that back.
    usleep(200);
  }
  return -1;
}

}  // namespace virelo::bench
