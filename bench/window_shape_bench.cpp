// What a desktop without a compositing manager costs the overlays: the opaque picture and its
// shape made from a wheel frame (24 and 8 segments; composed over black, as the wheel is shown, and
// at straight colour from alpha one half, as the grid is and the wheel was) and from a full-HD
// grid (level 1 and 2), and,
// under a private Xvfb, a wheel frame pushed cut to its shape against the plain push a compositing
// manager gets. Each run reports the median; a summary follows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/config/text.h"
#include "engine/core/engine_state.h"
#include "engine/platform/canvas.h"
#include "engine/platform/window_pixels.h"
#include "engine/platform/windows.h"
#include "engine/platform/x11/opaque_picture.h"
#include "engine/platform/x11/x_context.h"
#include "engine/pointing/screen_grid.h"
#include "engine/wheel/wheel_drawing.h"
#include "engine/wheel/wheel_geometry.h"
#include "tests/support/xvfb.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Setup {
  Setup() {
    virelo::EngineState& engine = virelo::Engine();
    for (const int n : {24, 8}) {
      virelo::Wheel wheel;
      wheel.name = u"Koło " + virelo::FromUtf8(std::to_string(n));
      for (int i = 0; i < n; ++i) {
        virelo::Action action;
        action.name = u"Funkcja " + virelo::FromUtf8(std::to_string(i + 1));
        wheel.actions.push_back(action);
      }
      engine.wheels.push_back(wheel);
    }
    if (virelo::OpenEngineDisplay()) virelo::CreateEngineWindows();
    virelo::ShowEngineWindow(virelo::EngineWindow::Wheel);
  }
  virelo::test::XvfbServer xvfb;
  virelo::test::ScopedDisplay display{xvfb};
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

struct Picture {
  int width, height;
  std::vector<uint32_t> pixels;
};

// Frame number frame of the wheel of that index: the cursor on segment frame, highlighted, and a
// dwell running, as the wheel's tick draws it.
Picture WheelFrame(int wheel, int frame) {
  virelo::WheelView& view = virelo::Engine().wheelView;
  const int n = static_cast<int>(virelo::Engine().wheels[wheel].actions.size());
  view.currentWheel = wheel;
  view.hoverSegment = frame % n;
  const virelo::PointF at = virelo::SegmentAnchor(frame % n, n);
  view.cursorX = static_cast<int>(at.x) + frame % 7;
  view.cursorY = static_cast<int>(at.y);
  view.dwellProgress = static_cast<float>(frame % 30) / 30;
  Picture picture{virelo::kWheelWidth, virelo::kWheelHeight,
                  std::vector<uint32_t>(static_cast<size_t>(virelo::kWheelWidth) * virelo::kWheelHeight)};
  virelo::RenderWheel(*virelo::CreatePixelCanvas(picture.pixels.data(), picture.width, picture.height, picture.width * 4));
  return picture;
}

Picture GridFrame(int level) {
  Picture picture{1920, 1080, std::vector<uint32_t>(1920 * 1080)};
  virelo::RenderGrid(*virelo::CreatePixelCanvas(picture.pixels.data(), 1920, 1080, 1920 * 4), 1920, 1080, level,
                     0xDB9834);
  return picture;
}

std::map<std::string, double> medians;
std::map<std::string, size_t> rectangles;

using Cut = void (*)(const uint32_t*, uint32_t*, int, int, std::vector<xcb_rectangle_t>&);

// Times the opaque picture and shape of the given frames, in turn.
void MeasureShape(benchmark::State& state, const std::string& name, const std::vector<Picture>& frames, Cut cut) {
  std::vector<uint32_t> opaque(frames[0].pixels.size());
  std::vector<xcb_rectangle_t> shape;
  std::vector<double> micros;
  size_t frame = 0;
  for (auto _ : state) {
    const Picture& picture = frames[frame++ % frames.size()];
    const Clock::time_point start = Clock::now();
    cut(picture.pixels.data(), opaque.data(), picture.width, picture.height, shape);
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    benchmark::DoNotOptimize(shape.data());
  }
  medians[name] = state.counters["median_us"] = virelo::bench::Median(micros);
  rectangles[name] = shape.size();
}

// Arguments: the wheel's index, 0 for 24 segments and 1 for 8; 1 composed over black, 0 at
// straight colour.
void BM_WheelShape(benchmark::State& state) {
  TheSetup();
  const int wheel = static_cast<int>(state.range(0));
  const bool overBlack = state.range(1) != 0;
  std::vector<Picture> frames;
  for (int frame = 0; frame < 24; ++frame) frames.push_back(WheelFrame(wheel, frame));
  MeasureShape(state, "wheel " + std::to_string(wheel) + (overBlack ? " over black" : " straight"), frames,
               overBlack ? virelo::MakePictureOverBlack : virelo::MakeOpaquePicture);
}

// Argument: the grid's level, 1 for 16 cells and 2 for 4.
void BM_FullHdGridShape(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  MeasureShape(state, "grid " + std::to_string(level), {GridFrame(level)}, virelo::MakeOpaquePicture);
}

// A frame already drawn, pushed to the shown wheel window, and the server done reading it.
// Argument: 1 as with a compositing manager, 0 cut to its shape as without one.
void BM_WheelPush(benchmark::State& state) {
  TheSetup();
  const bool compositing = state.range(0) != 0;
  virelo::X().compositing = compositing;
  std::vector<Picture> frames;
  for (int frame = 0; frame < 24; ++frame) frames.push_back(WheelFrame(1, frame));
  std::vector<double> micros;
  size_t frame = 0;
  for (auto _ : state) {
    const virelo::WindowPixels target =
        virelo::AcquireWindowPixels(virelo::EngineWindow::Wheel, virelo::kWheelWidth, virelo::kWheelHeight);
    const Picture& picture = frames[frame++ % frames.size()];
    std::memcpy(target.pixels, picture.pixels.data(), picture.pixels.size() * 4);
    const Clock::time_point start = Clock::now();
    virelo::PresentWindowPixels(virelo::EngineWindow::Wheel);
    virelo::AcquireWindowPixels(virelo::EngineWindow::Wheel, virelo::kWheelWidth, virelo::kWheelHeight);
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  medians[compositing ? "push blended" : "push cut"] = state.counters["median_us"] = virelo::bench::Median(micros);
}

BENCHMARK(BM_WheelShape)->Args({0, 1})->Args({0, 0})->Args({1, 1})->Args({1, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullHdGridShape)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WheelPush)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!virelo::bench::RunBenchmarks(argc, argv)) return 1;
  for (const auto& [key, what] :
       {std::pair{"wheel 0 over black", "wheel of 24 segments over black"},
        std::pair{"wheel 0 straight", "wheel of 24 segments, straight"},
        std::pair{"wheel 1 over black", "wheel of 8 segments over black"},
        std::pair{"wheel 1 straight", "wheel of 8 segments, straight"}, std::pair{"grid 1", "full-HD grid, level 1"},
        std::pair{"grid 2", "full-HD grid, level 2"}}) {
    if (medians.contains(key)) {
      std::printf("%s: opaque picture and shape, median %.1f us, %zu rectangles\n", what, medians[key], rectangles[key]);
    }
  }
  if (medians.contains("push blended") && medians.contains("push cut")) {
    std::printf("wheel frame pushed: median %.1f us blended, %.1f us cut to its shape\n", medians["push blended"],
                medians["push cut"]);
  }
  return 0;
}
