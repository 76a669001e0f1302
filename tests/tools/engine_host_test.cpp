// virelo-engine run as a user runs it, from a program folder of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <thread>

#include "tests/support/bounded_run.h"
#include "tests/support/files.h"
#include "tests/support/output_line.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_test_client.h"
#include "tests/support/xvfb.h"
#include "tests/support/wait_for.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using virelo::test::WaitFor;

// The exit status, or -1 when the process has not ended within the wait.
int WaitForExit(pid_t pid) {
  for (int i = 0; i < 500; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(10ms);
  }
  return -1;
}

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
  int output[2];
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  const std::unique_ptr<int, void (*)(int*)> outputEnd(&output[0], [](int* fd) { close(*fd); });
  ASSERT_EQ(spawned, 0);
  // An assertion that ends the test early must not leave the engine running.
  const std::unique_ptr<pid_t, void (*)(pid_t*)> engine(&pid, [](pid_t* running) {
    if (*running != -1 && kill(*running, SIGKILL) == 0) waitpid(*running, nullptr, 0);
  });
  // The engine holds its hotkey before it says it runs; a probe of the key before then could
  // take it from the engine for the moment the engine asks for it.
  ASSERT_TRUE(virelo::test::WaitForLineOn(output[0], "virelo-engine running"));

  virelo::test::XTestClient client(xvfb.display());
  ASSERT_TRUE(WaitFor([&] { return client.WindowsOfClass("RadialOverlayWheel").size() == 1; }));
  EXPECT_EQ(virelo::test::ReadFile(folder.path() + "/voice.json").substr(0, 1), "{");

  const xcb_keycode_t x = client.KeycodeOf(0x78);
  // Probing with a grab that is kept would take the key from an engine that has not grabbed it yet.
  ASSERT_TRUE(WaitFor([&] { return !client.KeyIsFree(x); })) << "the engine holds the toggle key";
  client.FakeKey(x, true);
  client.FakeKey(x, false);
  EXPECT_TRUE(WaitFor([&] { return client.WindowsOfClass("RadialOverlayWheel").at(0).mapped; }));
  client.FakeKey(x, true);
  client.FakeKey(x, false);
  EXPECT_TRUE(WaitFor([&] { return !client.WindowsOfClass("RadialOverlayWheel").at(0).mapped; }));

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  const int exitCode = WaitForExit(pid);
  if (exitCode != -1) pid = -1;
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(WaitFor([&] { return client.GrabKey(x); }));
}

// A program folder of its own with the engine and its library, threads switched off.
class EngineProgram {
 public:
  EngineProgram() {
    for (const char* file : {"virelo-engine", "libvirelo-engine.so"}) {
      fs::copy_file(fs::path(VIRELO_PROGRAM_FOLDER) / file, fs::path(folder_.path()) / file);
    }
    virelo::test::WriteFile(folder_.path() + "/config.json", "{\"gazeEnabled\":false,\"voiceEnabled\":false}");
  }
  std::string program() const { return folder_.path() + "/virelo-engine"; }

 private:
  virelo::test::TempFolder folder_;
};

// DISPLAY unset is refused before the engine starts (FirstRun); these name a display that is not there.
TEST(EngineHost, WithoutADisplayItSaysSoAndExits) {
  EngineProgram engine;
  virelo::test::XvfbServer xvfb;
  const struct {
    const char* name;
    std::vector<std::string> command;
  } environments[] = {
      {"DISPLAY naming no server", {"env", "DISPLAY=:99999", engine.program()}},
      {"DISPLAY naming a screen the server lacks", {"env", "DISPLAY=" + xvfb.display() + ".7", engine.program()}},
  };
  for (const auto& environment : environments) {
    const virelo::test::BoundedRun run = virelo::test::RunBounded(environment.command, 1024, 30s);
    EXPECT_FALSE(run.timedOut) << environment.name;
    EXPECT_LT(run.seconds, 10) << environment.name;
    EXPECT_EQ(run.exitCode, 1) << environment.name;
    EXPECT_EQ(run.output, "Virelo: Nie udało się połączyć z ekranem (serwerem X). Sprawdź zmienną DISPLAY.\n")
        << environment.name;
  }
}

TEST(EngineHost, EndsWhenTheDisplayGoesAway) {
  EngineProgram engine;
  std::optional<virelo::test::XvfbServer> xvfb(std::in_place);
  virelo::test::ScopedDisplay display(*xvfb);
  const std::string program = engine.program();
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  // An assertion that ends the test early must not leave the engine running.
  const std::unique_ptr<pid_t, void (*)(pid_t*)> running(&pid, [](pid_t* left) {
    if (*left != -1 && kill(*left, SIGKILL) == 0) waitpid(*left, nullptr, 0);
  });
  {
    virelo::test::XTestClient client(xvfb->display());
    ASSERT_TRUE(WaitFor([&] { return client.WindowsOfClass("RadialOverlayWheel").size() == 1; }));
  }
  xvfb.reset();
  const int exitCode = WaitForExit(pid);
  if (exitCode != -1) pid = -1;
  EXPECT_EQ(exitCode, 1);
}

}  // namespace
