/*
 * Runs one program to its end or to a deadline and measures it. RunBounded spawns it with both
 * output streams on one pipe, drains that pipe until it closes or time runs out, and then reaps
 * the child; a single deadline covers both phases. When the pipe or the spawn fails, the result
 * keeps its defaults, so exitCode stays -1.
 */
#include "tests/support/bounded_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace virelo::test {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

BoundedRun RunBounded(const std::vector<std::string>& command, long addressSpaceMegabytes,
                      std::chrono::milliseconds timeout) {
  std::vector<std::string> full;
  // A limit of 64 becomes --as=67108864, and the -- keeps prlimit from reading the command's own
  // options as its own.
  if (!kSanitizedBuild) full = {"prlimit", "--as=" + std::to_string(addressSpaceMegabytes * 1024 * 1024), "--"};
  full.insert(full.end(), command.begin(), command.end());
  std::vector<char*> argv;
  for (std::string& argument : full) argv.push_back(argument.data());
  argv.push_back(nullptr);

  BoundedRun run;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  const Clock::time_point start = Clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held a write end, read would never report the end of the output.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return run;
  }

  const Clock::time_point deadline = start + timeout;
  pollfd readable{out[0], POLLIN, 0};
  while (Clock::now() < deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // The cast drops fractions, so 0.4 ms left counts as 0; the added one keeps poll from
    // returning at once and ending the reading early.
    const int polled = poll(&readable, 1, static_cast<int>(left.count()) + 1);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    char buffer[4096];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    run.output.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);

  int status = 0;
  rusage usage{};
  // A program may close its output and run on, so its end is awaited separately, looking every 2
  // ms.
  while (true) {
    const pid_t ended = wait4(pid, &status, WNOHANG, &usage);
    if (ended == pid) break;
    if (ended < 0 && errno != EINTR) return run;
    if (Clock::now() >= deadline) {
      run.timedOut = true;
      kill(pid, SIGKILL);
      while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
      }
      break;
    }
    usleep(2000);
  }
  run.seconds = SecondsSince(start);
  run.peakKilobytes = usage.ru_maxrss;
  if (!run.timedOut && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

}  // namespace virelo::test
