// The wheel drawing benchmark's twin for Windows, run under Wine: a 24-segment wheel frame
// rendered through GDI+ and pushed with UpdateLayeredWindow, against the push alone; medians of
// a fixed number of frames (Google Benchmark is not built for Windows here).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "bench/wheel_frames.h"
#include "engine/config/text.h"
#include "engine/platform/window_pixels.h"
#include "engine/platform/windows.h"
#include "engine/wheel/wheel_drawing.h"

namespace {

constexpr int kFrames = 300;

double MedianMicros(int wheel, const std::function<void()>& frame) {
  std::vector<double> micros;
  for (int i = 0; i < kFrames; ++i) {
    virelo::bench::StepWheelFrame(wheel, i);
    const auto start = std::chrono::steady_clock::now();
    frame();
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(micros.begin(), micros.begin() + micros.size() / 2, micros.end());
  return micros[micros.size() / 2];
}

}  // namespace

int main() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "virelo-wheel-bench";
  std::filesystem::create_directories(folder);
  virelo::bench::AddBenchWheels(folder.u16string());
  if (!virelo::OpenEngineDisplay()) return 1;
  virelo::CreateEngineWindows();
  virelo::ShowEngineWindow(virelo::EngineWindow::Wheel);
  using virelo::EngineWindow;
  for (const auto& [wheel, segments] : {std::pair{0, 24}, std::pair{1, 8}}) {
    const double push = MedianMicros(wheel, [] {
      virelo::AcquireWindowPixels(EngineWindow::Wheel, virelo::kWheelWidth, virelo::kWheelHeight);
      virelo::PresentWindowPixels(EngineWindow::Wheel);
    });
    const double total = MedianMicros(wheel, [] { virelo::DrawWheel(); });
    std::printf("%d segments: median push %.1f us, render and push %.1f us, total/push %.2f\n", segments, push, total,
                total / push);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
