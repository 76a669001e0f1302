// The screen grid under a private Xvfb: DrawGrid with its push for a full-HD and a 4K area
// against the push alone of a picture of the same size, and the time from a "pokaż siatkę"
// request on the engine's socket to the grid window mapped, as another client sees it. Each run
// reports the median; a summary gives the ratios to the push.
//
// On a second private Xvfb (one 1920 x 1080 screen) a virelo-engine process and keynav run side
// by side: a client reads a row of the screen's pixels until the grid shows there, from a
// "pokaż siatkę" request for Virelo and from keynav's start key for keynav, 30 runs of each
// taking turns, without a compositing manager and then with xcompmgr.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/screen_watch.h"
#include "engine/config/text.h"
#include "engine/core/control_api.h"
#include "engine/core/engine_state.h"
#include "engine/core/hub.h"
#include "engine/core/messages.h"
#include "engine/platform/request_socket.h"
#include "engine/platform/window_pixels.h"
#include "engine/platform/windows.h"
#include "engine/platform/x11/x_context.h"
#include "engine/pointing/screen_grid.h"
#include "tests/support/compositing_manager.h"
#include "tests/support/engine_start.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_test_client.h"
#include "tests/support/xvfb.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Setup {
  Setup() {
    // One full-HD monitor at the origin of a 4K screen: the grid a request shows is full HD.
    std::system(("DISPLAY=" + xvfb.display() + " xrandr --setmonitor hd 1920/508x1080/286+0+0 screen").c_str());
    virelo::test::WriteFile(folder.path() + "/config.json", "{\"gazeEnabled\": false, \"voiceEnabled\": false}");
    virelo::Engine().configFolder = virelo::FromUtf8(folder.path());
    setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    virelo::test::StartEngine();
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(watcher.connection(), watcher.root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(watcher.connection());
    watcher.MovePointer(100, 100);
  }
  virelo::test::XvfbServer xvfb{{"-screen", "0", "3840x2160x24"}};
  virelo::test::ScopedDisplay display{xvfb};
  virelo::test::TempFolder folder;
  virelo::test::XTestClient watcher{xvfb.display()};
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

std::map<std::string, double> medians;

template <typename Frame>
void Measure(benchmark::State& state, const std::string& name, Frame frame) {
  TheSetup();
  std::vector<double> micros;
  for (auto _ : state) micros.push_back(frame());
  const double median = virelo::bench::Median(micros);
  state.counters["median_us"] = median;
  medians[name] = median;
}

double Since(Clock::time_point start) { return std::chrono::duration<double, std::micro>(Clock::now() - start).count(); }

std::string SizeName(const benchmark::State& state) {
  return std::to_string(state.range(0)) + "x" + std::to_string(state.range(1));
}

// The grid drawn and pushed, and the server done reading the picture; level 1 and 2 in turn, each
// frame in a colour of its own, so that every frame is drawn anew and nothing kept helps.
void BM_DrawGridAndPush(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  int frame = 0;
  Measure(state, "grid " + SizeName(state), [&] {
    virelo::EngineState& engine = virelo::Engine();
    engine.gridRect = {0, 0, width, height};
    engine.gridLevel = 1 + frame % 2;
    engine.settings.segmentColor = 0xDB9834u + static_cast<uint32_t>(frame++);
    const Clock::time_point start = Clock::now();
    virelo::DrawGrid();
    virelo::AcquireWindowPixels(virelo::EngineWindow::Overlay, width, height);
    return Since(start);
  });
}

// A grid shown again, as the grid of the last show or the one drawn in advance is: hidden, then
// shown from its kept picture, until the server has handled it.
void BM_ShowKeptGrid(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  virelo::EngineState& engine = virelo::Engine();
  engine.settings.segmentColor = 0xDB9834u;
  Measure(state, "kept " + SizeName(state), [&] {
    engine.gridRect = {0, 0, width, height};
    engine.gridLevel = 1;
    virelo::HideEngineWindow(virelo::EngineWindow::Overlay);
    const Clock::time_point start = Clock::now();
    virelo::DrawGrid();
    virelo::WaitForServer(virelo::X().connection.get());
    return Since(start);
  });
}

// The floor: a picture of that size already drawn, pushed to the shown window of that size, and
// the server done reading it.
void BM_PushOnly(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  TheSetup();
  virelo::MoveEngineWindow(virelo::EngineWindow::Overlay, 0, 0, width, height);
  virelo::ShowEngineWindow(virelo::EngineWindow::Overlay);
  Measure(state, "push " + SizeName(state), [&] {
    const Clock::time_point start = Clock::now();
    virelo::AcquireWindowPixels(virelo::EngineWindow::Overlay, width, height);
    virelo::PresentWindowPixels(virelo::EngineWindow::Overlay);
    virelo::AcquireWindowPixels(virelo::EngineWindow::Overlay, width, height);
    return Since(start);
  });
}

// Reads the watcher's events while the engine's loop runs, until the overlay is mapped with the
// grid shown, or unmapped with it hidden; a notification left from earlier does not count.
void WaitForOverlay(uint8_t type) {
  xcb_connection_t* c = TheSetup().watcher.connection();
  const xcb_window_t overlay = TheSetup().watcher.WindowsOfClass("RadialOverlayGrid").at(0).id;
  for (bool seen = false; !seen;) {
    g_main_context_iteration(nullptr, FALSE);
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
      if ((event->response_type & 0x7F) == type &&
          reinterpret_cast<xcb_map_notify_event_t*>(event)->window == overlay &&
          virelo::Engine().gridVisible == (type == XCB_MAP_NOTIFY)) {
        seen = true;
      }
      std::free(event);
    }
  }
}

void BM_SayToGridMapped(benchmark::State& state) {
  TheSetup();
  virelo::HideGrid();
  Measure(state, "say", [] {
    const Clock::time_point start = Clock::now();
    auto request = std::async(std::launch::async, [] {
      std::string answer;
      virelo::SendEngineRequest(virelo::RequestKind::Text, 0, "pokaż siatkę", answer);
    });
    WaitForOverlay(XCB_MAP_NOTIFY);
    const double micros = Since(start);
    request.get();
    virelo::HubHandleMessage(virelo::WM_OVERLAY_COMMAND, virelo::CmdHideGrid, 0);
    WaitForOverlay(XCB_UNMAP_NOTIFY);
    return micros;
  });
}

// keynav's keys: ctrl+semicolon shows its grid, Escape hides it.
constexpr xcb_keysym_t kKeysymControl = 0xffe3, kKeysymSemicolon = 0x3b, kKeysymEscape = 0xff1b;
constexpr int kScreenWidth = 1920, kWatchedRow = 100, kRaceRuns = 30;
constexpr uint32_t kBackdrop = 0x205080;

// The second desktop, with both programs running on it.
struct RaceDesktop {
  RaceDesktop() {
    namespace fs = std::filesystem;
    for (const char* file : {"virelo-engine", "libvirelo-engine.so"}) {
      fs::copy_file(fs::path(VIRELO_PROGRAM_FOLDER) / file, fs::path(folder.path()) / file);
    }
    virelo::test::WriteFile(folder.path() + "/config.json", "{\"gazeEnabled\":false,\"voiceEnabled\":false}");
    virelo::test::WriteFile(folder.path() + "/.keynavrc", "clear\nctrl+semicolon start\nEscape end\n");
    const std::vector<std::string> environment{"DISPLAY=" + xvfb.display(), "XDG_RUNTIME_DIR=" + folder.path(),
                                               "HOME=" + folder.path()};
    engine = std::make_unique<virelo::bench::StartedProgram>(
        std::vector<std::string>{folder.path() + "/virelo-engine"}, environment, true);
    keynav = std::make_unique<virelo::bench::StartedProgram>(std::vector<std::string>{"/usr/bin/keynav"},
                                                             environment, false);
    watcher.MovePointer(700, 700);
    watcher.CreateRecordingWindow(0, 0, kScreenWidth, 1080, kBackdrop);
    backdrop = virelo::bench::RowOfColour(watcher.connection(), kWatchedRow, kScreenWidth, kBackdrop);
  }
  virelo::test::XvfbServer xvfb{{"-screen", "0", "1920x1080x24"}};
  virelo::test::TempFolder folder;
  virelo::test::XTestClient watcher{xvfb.display()};
  std::unique_ptr<virelo::bench::StartedProgram> engine, keynav;
  std::unique_ptr<virelo::test::CompositingManager> compositor;
  std::vector<uint32_t> backdrop;
};

// Virelo: the request sent, the row read until the grid shows in it; then hidden again.
double VireloGridOnScreen(RaceDesktop& desktop) {
  setenv("XDG_RUNTIME_DIR", desktop.folder.path().c_str(), 1);
  const Clock::time_point start = Clock::now();
  auto request = std::async(std::launch::async, [] {
    std::string answer;
    virelo::SendEngineRequest(virelo::RequestKind::Text, 0, "pokaż siatkę", answer);
  });
  const double millis = virelo::bench::MillisUntilRow(desktop.watcher.connection(), kWatchedRow, desktop.backdrop,
                                                      true, start);
  request.get();
  std::string answer;
  virelo::SendEngineRequest(virelo::RequestKind::Text, 0, "schowaj siatkę", answer);
  virelo::bench::MillisUntilRow(desktop.watcher.connection(), kWatchedRow, desktop.backdrop, false, Clock::now());
  return millis;
}

// keynav: its start key pressed, the row read until its grid shows; then Escape.
double KeynavGridOnScreen(RaceDesktop& desktop) {
  virelo::test::XTestClient& keys = desktop.watcher;
  const xcb_keycode_t control = keys.KeycodeOf(kKeysymControl), semicolon = keys.KeycodeOf(kKeysymSemicolon);
  keys.FakeKey(control, true);
  keys.Sync();
  const Clock::time_point start = Clock::now();
  keys.FakeKey(semicolon, true);
  const double millis =
      virelo::bench::MillisUntilRow(keys.connection(), kWatchedRow, desktop.backdrop, true, start);
  keys.FakeKey(semicolon, false);
  keys.FakeKey(control, false);
  const xcb_keycode_t escape = keys.KeycodeOf(kKeysymEscape);
  keys.FakeKey(escape, true);
  keys.FakeKey(escape, false);
  virelo::bench::MillisUntilRow(keys.connection(), kWatchedRow, desktop.backdrop, false, Clock::now());
  return millis;
}

RaceDesktop& TheRaceDesktop() {
  static RaceDesktop desktop;
  return desktop;
}

// Argument 0: no compositing manager; 1: xcompmgr.
void BM_GridPixelsAgainstKeynav(benchmark::State& state) {
  RaceDesktop& desktop = TheRaceDesktop();
  const bool compositing = state.range(0) == 1;
  if (compositing && !desktop.compositor) {
    desktop.compositor = std::make_unique<virelo::test::CompositingManager>(desktop.xvfb.display());
    desktop.backdrop = virelo::bench::RowOfColour(desktop.watcher.connection(), kWatchedRow, kScreenWidth, kBackdrop);
  }
  // Both have shown their grid once before the runs that count (keynav needs a moment to grab its key).
  for (int i = 0; i < 20 && KeynavGridOnScreen(desktop) < 0; ++i) {
  }
  VireloGridOnScreen(desktop);
  std::vector<double> virelo, keynav;
  for (auto _ : state) {
    for (int run = 0; run < kRaceRuns; ++run) {
      virelo.push_back(VireloGridOnScreen(desktop));
      keynav.push_back(KeynavGridOnScreen(desktop));
    }
  }
  const std::string name = compositing ? "with xcompmgr" : "without a compositor";
  const double vireloMedian = virelo::bench::Median(virelo), keynavMedian = virelo::bench::Median(keynav);
  state.counters["virelo_ms"] = vireloMedian;
  state.counters["keynav_ms"] = keynavMedian;
  state.counters["ratio"] = vireloMedian / keynavMedian;
  medians["virelo " + name] = vireloMedian;
  medians["keynav " + name] = keynavMedian;
}

BENCHMARK(BM_PushOnly)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawGridAndPush)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowKeptGrid)->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SayToGridMapped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridPixelsAgainstKeynav)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!virelo::bench::RunBenchmarks(argc, argv)) return 1;
  for (const char* size : {"1920x1080", "3840x2160"}) {
    const std::string grid = std::string("grid ") + size, push = std::string("push ") + size;
    if (!medians.contains(grid) || !medians.contains(push)) continue;
    std::printf("%s: median grid drawn and pushed %.1f us, push alone %.1f us, ratio %.2f\n", size, medians[grid],
                medians[push], medians[grid] / medians[push]);
    if (medians.contains(std::string("kept ") + size)) {
      std::printf("%s: median kept grid shown again %.1f us\n", size, medians[std::string("kept ") + size]);
    }
  }
  if (medians.contains("say")) std::printf("say request to grid mapped: median %.1f us\n", medians["say"]);
  for (const char* desktop : {"without a compositor", "with xcompmgr"}) {
    const std::string virelo = std::string("virelo ") + desktop, keynav = std::string("keynav ") + desktop;
    if (!medians.contains(virelo)) continue;
    std::printf("%s: grid pixels on screen, median of %d: Virelo %.2f ms, keynav %.2f ms, ratio %.2f\n", desktop,
                kRaceRuns, medians[virelo], medians[keynav], medians[virelo] / medians[keynav]);
  }
  return 0;
}
