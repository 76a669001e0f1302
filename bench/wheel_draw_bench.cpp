// Rendering and pushing the wheel picture under a private Xvfb: a 24-segment wheel whose
// functions all have a name and an icon, and an 8-segment one with names only. Every frame moves
// the cursor and the highlight, as the wheel's 15 ms tick does; the last runs also change every
// colour and name, so that nothing kept from earlier frames helps. Besides the benchmark
// library's means, each run reports the median frame, and a summary gives total / push.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/wheel_frames.h"
#include "engine/config/text.h"
#include "engine/core/engine_state.h"
#include "engine/platform/image_file.h"
#include "engine/platform/window_pixels.h"
#include "engine/platform/windows.h"
#include "engine/wheel/wheel_drawing.h"
#include "engine/wheel/wheel_geometry.h"
#include "engine/wheel/wheel_view.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb.h"

namespace {

struct Setup {
  Setup() {
    virelo::bench::AddBenchWheels(virelo::FromUtf8(folder.path()));
    if (virelo::OpenEngineDisplay()) virelo::CreateEngineWindows();
    virelo::ShowEngineWindow(virelo::EngineWindow::Wheel);
  }
  virelo::test::XvfbServer xvfb;
  virelo::test::ScopedDisplay display{xvfb};
  virelo::test::TempFolder folder;
};

std::map<std::string, double> medians;

using Clock = std::chrono::steady_clock;

// Keeps nothing from earlier frames useful: every segment gets a new colour and every function a
// new name, so each frame is drawn from scratch (icon files stay read once, as they always do).
void ChangeEverything(int wheel, int frame) {
  virelo::EngineState& engine = virelo::Engine();
  engine.settings.segmentColor = 0x100000u + static_cast<uint32_t>(frame);
  int i = 0;
  for (virelo::Action& action : engine.wheels[wheel].actions) {
    action.name = u"Funkcja " + virelo::FromUtf8(std::to_string(++i) + " " + std::to_string(frame));
  }
}

template <typename Frame>
void Measure(benchmark::State& state, const std::string& name, Frame frame, bool fromScratch = false) {
  static Setup setup;
  const int wheel = static_cast<int>(state.range(0));
  std::vector<double> micros;
  int count = 0;
  for (auto _ : state) {
    virelo::bench::StepWheelFrame(wheel, count);
    if (fromScratch) ChangeEverything(wheel, count);
    ++count;
    const Clock::time_point start = Clock::now();
    frame();
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  const double median = virelo::bench::Median(micros);
  state.counters["median_us"] = median;
  medians[name + "/" + std::to_string(wheel)] = median;
}

void RenderOnly() {
  const virelo::WindowPixels target =
      virelo::AcquireWindowPixels(virelo::EngineWindow::Wheel, virelo::kWheelWidth, virelo::kWheelHeight);
  virelo::RenderWheel(*virelo::CreatePixelCanvas(target.pixels, target.width, target.height, target.stride));
}

// The floor: a picture already rendered, pushed, and the server done reading it.
void PushOnly() {
  virelo::AcquireWindowPixels(virelo::EngineWindow::Wheel, virelo::kWheelWidth, virelo::kWheelHeight);
  virelo::PresentWindowPixels(virelo::EngineWindow::Wheel);
  virelo::AcquireWindowPixels(virelo::EngineWindow::Wheel, virelo::kWheelWidth, virelo::kWheelHeight);
}

void FullFrame() {
  virelo::DrawWheel();
  virelo::AcquireWindowPixels(virelo::EngineWindow::Wheel, virelo::kWheelWidth, virelo::kWheelHeight);
}

void BM_Render(benchmark::State& state) { Measure(state, "render", RenderOnly); }
void BM_Push(benchmark::State& state) { Measure(state, "push", PushOnly); }
void BM_RenderAndPush(benchmark::State& state) { Measure(state, "total", FullFrame); }
void BM_RenderAndPushFromScratch(benchmark::State& state) { Measure(state, "scratch", FullFrame, true); }

// Argument: the wheel's index, 0 for 24 segments and 1 for 8.
BENCHMARK(BM_Render)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Push)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderAndPush)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
// Last: it changes the wheels for good.
BENCHMARK(BM_RenderAndPushFromScratch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!virelo::bench::RunBenchmarks(argc, argv)) return 1;
  for (const auto& [wheel, segments] : {std::pair{"0", 24}, std::pair{"1", 8}}) {
    const std::string key = std::string("/") + wheel;
    if (!medians.contains("total" + key) || !medians.contains("push" + key)) continue;
    std::printf("%d segments: median render %.1f us, push %.1f us, total %.1f us, total/push %.2f", segments,
                medians["render" + key], medians["push" + key], medians["total" + key],
                medians["total" + key] / medians["push" + key]);
    if (medians.contains("scratch" + key)) std::printf("; from scratch %.1f us", medians["scratch" + key]);
    std::printf("\n");
  }
  return 0;
}
