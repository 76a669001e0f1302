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

constexpr int kIconKinds = 6;
constexpr int kIconSide = 64;

// A disc in one of a few colours with a soft edge, as icon files tend to have.
virelo::Image MakeIcon(int kind) {
  virelo::Image icon{kIconSide, kIconSide, std::vector<uint32_t>(kIconSide * kIconSide)};
  const uint32_t rgb[kIconKinds] = {0xE74C3C, 0x2ECC71, 0xF1C40F, 0x9B59B6, 0xECF0F1, 0x1ABC9C};
  for (int y = 0; y < kIconSide; ++y) {
    for (int x = 0; x < kIconSide; ++x) {
      const float dx = x - 31.5f, dy = y - 31.5f;
      const float edge = std::clamp(30 - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
      const auto alpha = static_cast<uint32_t>(edge * 255);
      const uint32_t r = (rgb[kind] >> 16 & 0xFF) * alpha / 255, g = (rgb[kind] >> 8 & 0xFF) * alpha / 255,
                     b = (rgb[kind] & 0xFF) * alpha / 255;
      icon.pixels[y * kIconSide + x] = alpha << 24 | r << 16 | g << 8 | b;
    }
  }
  return icon;
}

struct Setup {
  Setup() {
    const std::string icons = folder.path() + "/icons";
    std::filesystem::create_directory(icons);
    for (int kind = 0; kind < kIconKinds; ++kind) {
      virelo::WritePngFile(virelo::FromUtf8(icons + "/" + std::to_string(kind) + ".png"), MakeIcon(kind));
    }
    virelo::EngineState& engine = virelo::Engine();
    engine.configFolder = virelo::FromUtf8(folder.path());
    for (const int n : {24, 8}) {
      virelo::Wheel wheel;
      wheel.name = u"Koło " + virelo::FromUtf8(std::to_string(n));
      for (int i = 0; i < n; ++i) {
        virelo::Action action;
        action.name = u"Funkcja " + virelo::FromUtf8(std::to_string(i + 1));
        if (n == 24) action.icon = u"icons/" + virelo::FromUtf8(std::to_string(i % kIconKinds)) + u".png";
        wheel.actions.push_back(action);
      }
      engine.wheels.push_back(wheel);
    }
    if (virelo::OpenEngineDisplay()) virelo::CreateEngineWindows();
    virelo::ShowEngineWindow(virelo::EngineWindow::Wheel);
  }
  virelo::test::XvfbServer xvfb;
  virelo::test::ScopedDisplay display{xvfb};
  virelo::test::TempFolder folder;
};

// The view of frame number frame of wheel index wheel: the cursor circles the ring, the
// highlight follows it and a dwell runs.
void Step(int wheel, int frame) {
  virelo::WheelView& view = virelo::Engine().wheelView;
  const int n = static_cast<int>(virelo::Engine().wheels[wheel].actions.size());
  view.currentWheel = wheel;
  view.hoverSegment = frame % n;
  const virelo::PointF at = virelo::SegmentAnchor(frame % n, n);
  view.cursorX = static_cast<int>(at.x) + frame % 7;
  view.cursorY = static_cast<int>(at.y);
  view.dwellProgress = static_cast<float>(frame % 30) / 30;
}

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
    Step(wheel, count);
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
