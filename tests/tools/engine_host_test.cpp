// virelo-engine run as a user runs it, from a program folder of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_test_client.h"
#include "tests/support/xvfb.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(10ms);
  return done();
}

// The exit status, or -1 when the process has not ended within the wait.
int WaitForExit(pid_t pid) {
  for (int i = 0; i < 500; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(10ms);
  }
  return -1;
}

// The first line the process writes, within 10 seconds.
std::string ReadLine(int fd) {
  std::string line;
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
    pollfd readable{fd, POLLIN, 0};
    if (poll(&readable, 1, 100) <= 0) continue;
    char buffer[64];
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0) break;
    line.append(buffer, static_cast<size_t>(count));
  }
  return line.substr(0, line.find('\n'));
}

// Kills the engine should a check fail before it is stopped, so no test outlives its run.
struct KilledAtExit {
  pid_t pid = -1;
  ~KilledAtExit() {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

TEST(EngineHost, RunsUntilToldToStopAndLeavesTheHotkeyFree) {
  virelo::test::XvfbServer xvfb;
  virelo::test::ScopedDisplay display(xvfb);
  virelo::test::TempFolder folder;
  for (const char* file : {"virelo-engine", "libvirelo-engine.so"}) {
    fs::copy_file(fs::path(VIRELO_PROGRAM_FOLDER) / file, fs::path(folder.path()) / file);
  }
  virelo::test::WriteFile(folder.path() + "/config.json", "{\"gazeEnabled\":false,\"voiceEnabled\":false}");

  const std::string program = folder.path() + "/virelo-engine";
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  ASSERT_EQ(spawned, 0);
  KilledAtExit engine{pid};
  // The line comes once the engine has started: a look at the toggle key before that could take
  // it from the engine.
  EXPECT_EQ(ReadLine(out[0]), "virelo-engine running");

  virelo::test::XTestClient client(xvfb.display());
  ASSERT_TRUE(WaitFor([&] { return client.WindowsOfClass("RadialOverlayWheel").size() == 1; }));
  EXPECT_EQ(virelo::test::ReadFile(folder.path() + "/voice.json").substr(0, 1), "{");

  const xcb_keycode_t x = client.KeycodeOf(0x78);
  ASSERT_TRUE(WaitFor([&] { return !client.GrabKey(x); })) << "the engine holds the toggle key";
  client.FakeKey(x, true);
  client.FakeKey(x, false);
  EXPECT_TRUE(WaitFor([&] { return client.WindowsOfClass("RadialOverlayWheel").at(0).mapped; }));
  client.FakeKey(x, true);
  client.FakeKey(x, false);
  EXPECT_TRUE(WaitFor([&] { return !client.WindowsOfClass("RadialOverlayWheel").at(0).mapped; }));

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  const int exitCode = WaitForExit(pid);
  if (exitCode != -1) engine.pid = -1;
  close(out[0]);
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(WaitFor([&] { return client.GrabKey(x); }));
}

}  // namespace
