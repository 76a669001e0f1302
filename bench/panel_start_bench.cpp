// From the start of a program to its first window painted on screen, as another client on the
// desktop sees it: the control panel (with its engine) against a plain Qt window of the same size,
// eight starts of each taking turns under one private Xvfb, and at the panel's first frame whether
// the engine already holds its hotkey. The panel runs from a copy of the program folder with its
// own home and configuration, without a session bus (so nothing waits on one).
// Then the panel alone with the heaviest wheels file within the limits as its default.json and a
// voice.json far past the phrase limit, which the engine reads aside: its window shows as soon.
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/large_files.h"
#include "bench/screen_watch.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_test_client.h"
#include "tests/support/xvfb.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kStarts = 8;
constexpr xcb_keysym_t kKeysymX = 0x78;

struct Desktop {
  explicit Desktop(bool largeFiles = false) {
    for (const char* file : {"virelo", "libvirelo-engine.so", "virelo.ico"}) {
      fs::copy_file(fs::path(VIRELO_PROGRAM_FOLDER) / file, fs::path(program.path()) / file);
    }
    fs::copy(fs::path(VIRELO_PROGRAM_FOLDER) / "themes", fs::path(program.path()) / "themes");
    virelo::test::WriteFile(program.path() + "/config.json", "{\"gazeEnabled\":false,\"voiceEnabled\":false}");
    if (largeFiles) {
      virelo::test::WriteFile(program.path() + "/default.json", virelo::bench::HeaviestFile());
      virelo::test::WriteFile(program.path() + "/voice.json", virelo::bench::CrowdedVoiceFile());
    }
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(watcher.connection(), watcher.root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(watcher.connection());
  }
  virelo::test::XvfbServer xvfb;
  virelo::test::TempFolder program, home;
  virelo::test::XTestClient watcher{xvfb.display()};
  xcb_keycode_t hotkey = watcher.KeycodeOf(kKeysymX);
};

Desktop& Shared() {
  static Desktop desktop;
  return desktop;
}

// Whether some pixel of the window's top-left corner is not black: the first frame is painted.
bool Painted(xcb_connection_t* c, xcb_window_t window) {
  xcb_get_image_reply_t* reply = xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, 64, 64, ~0u), nullptr);
  if (reply == nullptr) return false;
  const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
  const int count = xcb_get_image_data_length(reply) / 4;
  bool painted = false;
  for (int i = 0; i < count && !painted; ++i) painted = (pixels[i] & 0xFFFFFF) != 0;
  std::free(reply);
  return painted;
}

struct Start {
  double mappedMs = -1;
  double paintedMs = -1;
  bool hotkeyHeld = false;
};

// Starts the program and watches for its first mapped window until it is painted.
Start TimeStart(Desktop& desktop, const std::string& program) {
  xcb_connection_t* c = desktop.watcher.connection();
  desktop.watcher.ReadEventsSoFar([](const xcb_generic_event_t*) {});
  const std::vector<std::string> environment{
      "DISPLAY=" + desktop.xvfb.display(), "HOME=" + desktop.home.path(),
      "XDG_CONFIG_HOME=" + desktop.home.path() + "/config", "XDG_RUNTIME_DIR=" + desktop.home.path(),
      "DBUS_SESSION_BUS_ADDRESS=unix:path=" + desktop.home.path() + "/no-bus", "QT_QPA_PLATFORM=xcb"};
  Start start;
  const Clock::time_point begin = Clock::now();
  const virelo::bench::StartedProgram started({program}, environment, false);
  xcb_window_t window = XCB_WINDOW_NONE;
  while (window == XCB_WINDOW_NONE && Clock::now() - begin < std::chrono::seconds(10)) {
    desktop.watcher.ReadEvents(1, [&](const xcb_generic_event_t* event) {
      if ((event->response_type & 0x7F) != XCB_MAP_NOTIFY || window != XCB_WINDOW_NONE) return;
      window = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
    });
  }
  if (window == XCB_WINDOW_NONE) throw std::runtime_error(program + " showed no window");
  start.mappedMs = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
  start.hotkeyHeld = !desktop.watcher.KeyIsFree(desktop.hotkey);
  while (!Painted(c, window) && Clock::now() - begin < std::chrono::seconds(10)) {
  }
  start.paintedMs = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
  return start;
}

void BM_PanelAgainstPlainQtWindow(benchmark::State& state) {
  Desktop& desktop = Shared();
  const std::string panel = desktop.program.path() + "/virelo";
  const std::string plain = std::string(VIRELO_BENCH_FOLDER) + "/plain_qt_window";
  // Both once before the starts that count, so that every start finds the files cached.
  TimeStart(desktop, panel);
  TimeStart(desktop, plain);
  std::vector<double> panelMapped, panelPainted, plainMapped, plainPainted;
  int held = 0;
  for (auto _ : state) {
    for (int i = 0; i < kStarts; ++i) {
      const Start p = TimeStart(desktop, panel);
      const Start q = TimeStart(desktop, plain);
      panelMapped.push_back(p.mappedMs);
      panelPainted.push_back(p.paintedMs);
      plainMapped.push_back(q.mappedMs);
      plainPainted.push_back(q.paintedMs);
      held += p.hotkeyHeld ? 1 : 0;
    }
  }
  const double pm = virelo::bench::Median(panelMapped), pp = virelo::bench::Median(panelPainted);
  const double qm = virelo::bench::Median(plainMapped), qp = virelo::bench::Median(plainPainted);
  state.counters["panel_painted_ms"] = pp;
  state.counters["plain_painted_ms"] = qp;
  state.counters["ratio"] = pp / qp;
  std::printf("median of %d starts: panel mapped %.1f ms, painted %.1f ms; plain Qt window mapped %.1f ms, "
              "painted %.1f ms; ratio painted %.2f, mapped %.2f; hotkey held at the panel's map in %d of %d\n",
              kStarts, pm, pp, qm, qp, pp / qp, pm / qm, held, kStarts);
}
BENCHMARK(BM_PanelAgainstPlainQtWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PanelWithLargeFiles(benchmark::State& state) {
  Desktop desktop(true);
  const std::string panel = desktop.program.path() + "/virelo";
  TimeStart(desktop, panel);
  std::vector<double> mapped, painted;
  int held = 0;
  for (auto _ : state) {
    for (int i = 0; i < 4; ++i) {
      const Start p = TimeStart(desktop, panel);
      mapped.push_back(p.mappedMs);
      painted.push_back(p.paintedMs);
      held += p.hotkeyHeld ? 1 : 0;
    }
  }
  state.counters["panel_painted_ms"] = virelo::bench::Median(painted);
  std::printf("median of 4 starts with large files: panel mapped %.1f ms, painted %.1f ms; hotkey held at the "
              "panel's map in %d of 4\n",
              virelo::bench::Median(mapped), virelo::bench::Median(painted), held);
}
BENCHMARK(BM_PanelWithLargeFiles)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
