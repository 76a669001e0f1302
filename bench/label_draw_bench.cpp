// DrawElementLabels for 99 labels on a full-HD area under a private Xvfb: rendering, pushing to
// the overlay window, and both, as a new scan result shows them. Each run reports its median; a
// summary gives drawn and pushed / pushed alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/core/engine_state.h"
#include "engine/platform/window_pixels.h"
#include "engine/platform/windows.h"
#include "engine/pointing/element_labels.h"
#include "engine/pointing/label_drawing.h"
#include "tests/support/xvfb.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr virelo::ScreenRect kArea{0, 0, 1920, 1080};

struct Setup {
  Setup() {
    virelo::EngineState& engine = virelo::Engine();
    engine.labelsArea = kArea;
    // 99 controls of assorted sizes spread over the screen, as a busy window has them.
    for (int i = 0; i < 99; ++i) {
      const int left = 20 + (i % 11) * 170, top = 30 + (i / 11) * 115;
      engine.elements.push_back({left, top, left + 60 + (i * 37) % 100, top + 22 + (i * 13) % 60});
    }
    if (virelo::OpenEngineDisplay()) virelo::CreateEngineWindows();
    virelo::ShowEngineWindow(virelo::EngineWindow::Overlay);
  }
  virelo::test::XvfbServer xvfb;
  virelo::test::ScopedDisplay display{xvfb};
};

std::map<std::string, double> medians;

template <typename Frame>
void Measure(benchmark::State& state, const std::string& name, Frame frame) {
  static Setup setup;
  std::vector<double> millis;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    frame();
    millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  state.counters["median_ms"] = medians[name] = virelo::bench::Median(millis);
}

const int kWidth = kArea.right - kArea.left, kHeight = kArea.bottom - kArea.top;

void RenderOnly() {
  const virelo::WindowPixels target = virelo::AcquireWindowPixels(virelo::EngineWindow::Overlay, kWidth, kHeight);
  const virelo::EngineState& engine = virelo::Engine();
  virelo::RenderElementLabels(*virelo::CreatePixelCanvas(target.pixels, target.width, target.height, target.stride),
                              engine.elements, engine.labelsArea, engine.settings.segmentColor);
}

// The drawing and the push, until the server has read the picture.
void DrawAndPush() {
  virelo::DrawElementLabels();
  virelo::AcquireWindowPixels(virelo::EngineWindow::Overlay, kWidth, kHeight);
}

// The floor: a picture already drawn, pushed to the shown overlay, and the server done reading it.
void PushOnly() {
  virelo::AcquireWindowPixels(virelo::EngineWindow::Overlay, kWidth, kHeight);
  virelo::PresentWindowPixels(virelo::EngineWindow::Overlay);
  virelo::AcquireWindowPixels(virelo::EngineWindow::Overlay, kWidth, kHeight);
}

void BM_RenderLabels(benchmark::State& state) { Measure(state, "render", RenderOnly); }
void BM_PushOnly(benchmark::State& state) { Measure(state, "push", PushOnly); }
void BM_DrawElementLabels(benchmark::State& state) { Measure(state, "total", DrawAndPush); }

BENCHMARK(BM_RenderLabels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PushOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawElementLabels)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!virelo::bench::RunBenchmarks(argc, argv)) return 1;
  if (medians.contains("total") && medians.contains("push")) {
    std::printf("99 labels, full HD: median render %.2f ms, push alone %.2f ms, drawn and pushed %.2f ms, ratio %.2f\n",
                medians["render"], medians["push"], medians["total"], medians["total"] / medians["push"]);
  }
  return 0;
}
