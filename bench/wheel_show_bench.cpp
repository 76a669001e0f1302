// From the hotkey to the mapped wheel window, as another program on the desktop sees it: the
// first show in a fresh virelo-engine process, and a later show in the same process. Each run
// starts the engine anew under one private Xvfb and stops it with SIGTERM.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/support/files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_test_client.h"
#include "tests/support/xvfb.h"

// Fakes the toggle key on a private X server and times how long the server takes to report a
// mapped window. One Desktop, made on first use, holds the server, the program's folder and the X
// client for both benchmarks, while an Engine object is one running process. The first benchmark
// starts a process per iteration; the second keeps one and hides the wheel between shows. Both
// hand the library their own measured seconds, which leaves starting, stopping and hiding out of
// the results.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr xcb_keysym_t kKeysymX = 0x78;

// The members are set up in the order they are declared, before the constructor's body: the server
// has to run before the client connects to it, and the client must exist before it can look up the
// key.
struct Desktop {
  Desktop() {
    for (const char* file : {"virelo-engine", "libvirelo-engine.so"}) {
      fs::copy_file(fs::path(VIRELO_PROGRAM_FOLDER) / file, fs::path(folder.path()) / file);
    }
    virelo::test::WriteFile(folder.path() + "/config.json", "{\"gazeEnabled\":false,\"voiceEnabled\":false}");
    // Asked for before any key is faked, since both waits below rely on these events.
    client.WatchMaps();
  }
  virelo::test::XvfbServer xvfb;
  virelo::test::ScopedDisplay display{xvfb};
  virelo::test::TempFolder folder;
  virelo::test::XTestClient client{xvfb.display()};
  xcb_keycode_t toggleKey = client.KeycodeOf(kKeysymX);
};

Desktop& Shared() {
  static Desktop desktop;
  return desktop;
}

// virelo-engine, started and running once its first line is out.
class Engine {
 public:
  // Runs the program with its standard output on a pipe and waits up to ten seconds for the first
  // output. Silence, an early exit or a failed spawn ends in an exception.
  explicit Engine(const std::string& folder) {
    const std::string program = folder + "/virelo-engine";
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end before waiting. Otherwise a program that died early
    // would leave the pipe open, and poll would sit out the ten seconds instead of seeing the end
    // of file.
    close(out[1]);
    char line[64];
    pollfd ready{out[0], POLLIN, 0};
    const bool running = spawned == 0 && poll(&ready, 1, 10000) == 1 && read(out[0], line, sizeof line) > 0;
    close(out[0]);
    if (!running) throw std::runtime_error("virelo-engine did not start");
  }
  ~Engine() {
    kill(pid_, SIGTERM);
    // Waiting for the exit keeps a finished engine from overlapping with the next one on the same
    // display.
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
};

// Presses and releases the hotkey; the time until the server reports a window mapped.
double SecondsToShow(Desktop& desktop) {
  // Throws away events left from earlier shows, so that an old map event cannot end this wait at
  // once.
  desktop.client.ReadEvents(0, [](const xcb_generic_event_t*) {});
  const auto start = Clock::now();
  desktop.client.FakeKey(desktop.toggleKey, true);
  desktop.client.FakeKey(desktop.toggleKey, false);
  bool mapped = false;
  while (!mapped && Clock::now() - start < std::chrono::seconds(5)) {
    desktop.client.ReadEvents(1, [&](const xcb_generic_event_t* event) {
      // The mask removes the top bit, which X sets on events sent by another client. Once true,
      // mapped stays true even if other events follow in the same batch.
      mapped = mapped || (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
    });
  }
  if (!mapped) throw std::runtime_error("the wheel did not show");
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The same key shows and hides, so this waits for the unmap before returning; a press sent too
// early could be taken for the wrong half of the toggle.
void HideAgain(Desktop& desktop) {
  desktop.client.FakeKey(desktop.toggleKey, true);
  desktop.client.FakeKey(desktop.toggleKey, false);
  bool unmapped = false;
  const auto start = Clock::now();
  while (!unmapped && Clock::now() - start < std::chrono::seconds(5)) {
    desktop.client.ReadEvents(1, [&](const xcb_generic_event_t* event) {
      unmapped = unmapped || (event->response_type & 0x7F) == XCB_UNMAP_NOTIFY;
    });
  }
}

void BM_FirstShowInAFreshProcess(benchmark::State& state) {
  Desktop& desktop = Shared();
  for (auto _ : state) {
    const Engine engine(desktop.folder.path());
    state.SetIterationTime(SecondsToShow(desktop));
  }
}
// Manual timing counts only the seconds given to SetIterationTime, and the fixed count bounds the
// number of processes started.
BENCHMARK(BM_FirstShowInAFreshProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_LaterShow(benchmark::State& state) {
  Desktop& desktop = Shared();
  const Engine engine(desktop.folder.path());
  // One untimed show and hide first, so the loop measures only shows after the process's first.
  SecondsToShow(desktop);
  HideAgain(desktop);
  for (auto _ : state) {
    state.SetIterationTime(SecondsToShow(desktop));
    HideAgain(desktop);
  }
}
BENCHMARK(BM_LaterShow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
