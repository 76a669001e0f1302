// The wheel's 15 ms tick under a private Xvfb with the engine running: a tick that changes
// nothing, a tick whose motion moves the highlight and so redraws, the latency from a
// physical mouse motion to the redrawn frame (the motion waits for the next tick, 7.5 ms on
// average, then the frame is drawn), and the period of the tick while the mouse moves all the
// time, so that every tick redraws; how often the engine's thread wakes while the wheel is
// shown, still, without gaze; and the period while the wheels are paged every tenth tick, twelve
// wheels of their own names and colours, so that a page is drawn from scratch when it first shows;
// besides the periods it reports the work of each tick (a period with no motion in it, when the
// hand's thread was not scheduled, is twice as long without any tick taking long).
#include <benchmark/benchmark.h>
#include <glib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/config/text.h"
#include "engine/core/control_api.h"
#include "engine/core/engine_state.h"
#include "engine/core/tick_count.h"
#include "engine/wheel/wheel_tick.h"
#include "engine/wheel/wheel_view.h"
#include "tests/support/engine_start.h"
#include "tests/support/files.h"
#include "tests/support/loop_wakeups.h"
#include "tests/support/physical_mouse.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_test_client.h"
#include "tests/support/xvfb.h"

namespace {

struct Setup {
  Setup() {
    std::string actions;
    for (int i = 0; i < 24; ++i) actions += (i ? "," : "") + std::string("{\"name\":\"Funkcja ") + std::to_string(i) + "\",\"key\":\"a\"}";
    virelo::test::WriteFile(folder.path() + "/default.json", "{\"wheels\":[{\"name\":\"Koło\",\"actions\":[" + actions + "]}]}");
    virelo::test::WriteFile(folder.path() + "/config.json", "{\"gazeEnabled\":false,\"voiceEnabled\":false}");
    virelo::Engine().configFolder = virelo::FromUtf8(folder.path());
    virelo::test::StartEngine();
    OverlayToggleWheel();
  }
  virelo::test::XvfbServer xvfb;
  virelo::test::ScopedDisplay display{xvfb};
  virelo::test::TempFolder folder;
  virelo::test::PhysicalMouse mouse{xvfb.display()};
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

// A hand that never rests: a small motion every 2 ms, back and forth along the ring, until Stop.
// Across and down turn back 20 steps apart, so no tick's worth of motion adds up to nothing, which
// the tick rightly ignores and a period would count double.
class RestlessHand {
 public:
  explicit RestlessHand(virelo::test::PhysicalMouse& mouse)
      : thread_([this, &mouse] {
          for (int step = 0; moving_; ++step) {
            mouse.Move(step / 40 % 2 == 0 ? 3 : -3, (step + 20) / 40 % 2 == 0 ? 1 : -1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
        }) {}
  ~RestlessHand() { Stop(); }
  void Stop() {
    moving_ = false;
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::atomic<bool> moving_{true};
  std::thread thread_;
};

void BM_TickWithoutChange(benchmark::State& state) {
  Shared();
  uint64_t now = virelo::TickCount();
  for (auto _ : state) benchmark::DoNotOptimize(virelo::WheelTick(now += 15));
}
BENCHMARK(BM_TickWithoutChange);

void BM_TickWithRedraw(benchmark::State& state) {
  Shared();
  virelo::WheelView& view = virelo::Engine().wheelView;
  view.cursorX = 294;
  view.cursorY = 60;
  uint64_t now = virelo::TickCount();
  int direction = 1;
  for (auto _ : state) {
    // Far enough along the ring to reach the next of 24 segments every time.
    view.pendingDx = direction * 60;
    direction = -direction;
    if (virelo::WheelTick(now += 15) == virelo::WheelTickResult::Redraw) virelo::DrawWheel();
  }
}
BENCHMARK(BM_TickWithRedraw)->Unit(benchmark::kMicrosecond);

void BM_MotionToRedrawnFrame(benchmark::State& state) {
  Setup& setup = Shared();
  virelo::WheelView& view = virelo::Engine().wheelView;
  int direction = 1, phase = 0;
  for (auto _ : state) {
    const int before = view.cursorX;
    // The hand moves at any point of the tick period after the last frame, on a thread of its
    // own as another program's input would, while the engine's loop waits in poll as a host's
    // loop does.
    std::chrono::steady_clock::time_point moved;
    std::thread hand([&, delay = phase = (phase + 7) % 15, dx = direction * 5] {
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      moved = std::chrono::steady_clock::now();
      setup.mouse.Move(dx, 0);
    });
    direction = -direction;
    // The tick that applies the motion draws the frame before the loop looks again.
    while (view.cursorX == before) g_main_context_iteration(nullptr, TRUE);
    const auto drawn = std::chrono::steady_clock::now();
    hand.join();
    state.SetIterationTime(std::chrono::duration<double>(drawn - moved).count());
  }
}
BENCHMARK(BM_MotionToRedrawnFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_TickPeriodUnderContinuousMotion(benchmark::State& state) {
  Setup& setup = Shared();
  const virelo::WheelView& view = virelo::Engine().wheelView;
  RestlessHand hand(setup.mouse);
  auto waitForTick = [&] {
    const uint64_t before = view.lastMouseMoveTick;
    while (view.lastMouseMoveTick == before) g_main_context_iteration(nullptr, TRUE);
    return std::chrono::steady_clock::now();
  };
  auto previous = waitForTick();
  std::vector<double> periods;
  for (auto _ : state) {
    const auto tick = waitForTick();
    const double period = std::chrono::duration<double>(tick - previous).count();
    periods.push_back(period);
    state.SetIterationTime(period);
    previous = tick;
  }
  hand.Stop();
  // A tick whose period brought no motion (the hand thread was not scheduled) counts double in
  // the mean; the median is the period itself.
  std::sort(periods.begin(), periods.end());
  state.counters["median_ms"] = periods[periods.size() / 2] * 1000;
  state.counters["longest_ms"] = periods.back() * 1000;
}
BENCHMARK(BM_TickPeriodUnderContinuousMotion)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

void BM_WakeupsOfAStillWheel(benchmark::State& state) {
  Shared();
  // What the other runs left to do is done first.
  virelo::test::PumpFor(200);
  int wakeups = 0;
  for (auto _ : state) wakeups = virelo::test::CountLoopWakeups(2000);
  state.counters["wakeups_per_s"] = wakeups / 2.0;
}
BENCHMARK(BM_WakeupsOfAStillWheel)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TickPeriodUnderMotionWhilePaging(benchmark::State& state) {
  Setup& setup = Shared();
  std::string wheels;
  for (int w = 0; w < 12; ++w) {
    std::string actions;
    for (int i = 0; i < 24; ++i) {
      char color[8];
      std::snprintf(color, sizeof color, "#%02X%02X%02X", 40 + w * 17, 200 - i * 7, 90 + w * 11);
      actions += (i ? "," : "") + std::string("{\"name\":\"Strona ") + std::to_string(w) + " funkcja " +
                 std::to_string(i) + "\",\"color\":\"" + color + "\",\"key\":\"a\"}";
    }
    wheels += (w ? "," : "") + std::string("{\"name\":\"Koło ") + std::to_string(w) + "\",\"actions\":[" + actions + "]}";
  }
  const std::string file = setup.folder.path() + "/pages.json";
  virelo::test::WriteFile(file, "{\"wheels\":[" + wheels + "]}");
  OverlayActivateWheelFile(virelo::FromUtf8(file).c_str());
  if (!OverlayIsWheelVisible()) OverlayToggleWheel();
  const virelo::WheelView& view = virelo::Engine().wheelView;
  RestlessHand hand(setup.mouse);
  // The loop is asked without waiting, so the iteration that ran the tick took what the tick's
  // work took (a page turn is part of the tick after it).
  double work = 0;
  auto waitForTick = [&] {
    const uint64_t before = view.lastMouseMoveTick;
    for (;;) {
      const auto start = std::chrono::steady_clock::now();
      g_main_context_iteration(nullptr, FALSE);
      const auto end = std::chrono::steady_clock::now();
      work += std::chrono::duration<double>(end - start).count();
      if (view.lastMouseMoveTick != before) return end;
      work = 0;
    }
  };
  auto previous = waitForTick();
  std::vector<double> periods, works, pageWorks;
  int ticks = 0;
  for (auto _ : state) {
    work = 0;
    if (++ticks % 10 == 0) {
      const auto start = std::chrono::steady_clock::now();
      virelo::PageWheel(1);
      work = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const auto tick = waitForTick();
    const double period = std::chrono::duration<double>(tick - previous).count();
    periods.push_back(period);
    works.push_back(work);
    if (ticks % 10 == 0) pageWorks.push_back(work);
    state.SetIterationTime(period);
    previous = tick;
  }
  hand.Stop();
  std::sort(periods.begin(), periods.end());
  std::sort(works.begin(), works.end());
  const auto p99 = [](const std::vector<double>& sorted) { return sorted[sorted.size() * 99 / 100] * 1000; };
  state.counters["median_ms"] = periods[periods.size() / 2] * 1000;
  state.counters["p99_ms"] = p99(periods);
  state.counters["longest_ms"] = periods.back() * 1000;
  state.counters["longest_tick_work_ms"] = works.back() * 1000;
  state.counters["p99_tick_work_ms"] = p99(works);
  state.counters["median_tick_work_ms"] = works[works.size() / 2] * 1000;
  std::sort(pageWorks.begin(), pageWorks.end());
  state.counters["median_page_turn_ms"] = pageWorks[pageWorks.size() / 2] * 1000;
}
BENCHMARK(BM_TickPeriodUnderMotionWhilePaging)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

}  // namespace

BENCHMARK_MAIN();
