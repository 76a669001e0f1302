#include "engine/pointing/element_labels.h"

#include <atomic>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/core/engine_state.h"
#include "engine/core/messages.h"
#include "engine/input/click_at_cursor.h"
#include "engine/platform/event_loop.h"
#include "engine/platform/screen.h"
#include "engine/platform/window_pixels.h"
#include "engine/platform/windows.h"
#include "engine/pointing/label_drawing.h"

namespace virelo {

namespace {

std::atomic<int> runningScans{0};

void RunScan(const ElementScanTarget& target) {
  auto result = std::make_unique<ScanResult>(ScanElements(target));
  PostToMain(WM_OVERLAY_ELEMENTS, 0, reinterpret_cast<intptr_t>(result.release()));
  --runningScans;
}

}  // namespace

int RunningElementScans() { return runningScans.load(); }

void StartElementScan(bool pageMode) {
  EngineState& engine = Engine();
  if (engine.scanBusy.exchange(true)) return;
  HideEngineWindow(EngineWindow::Overlay);
  engine.gridShown = false;
  auto target = std::make_unique<ElementScanTarget>(
      DescribeScanTarget(pageMode, std::chrono::steady_clock::now() + kScanBudget));
  target->generation = ++engine.scanGeneration;
  ++runningScans;
  try {
    std::thread([target = std::move(target)] { RunScan(*target); }).detach();
  } catch (const std::system_error&) {
    --runningScans;
    // Without a thread the busy flag stays set until the labels are hidden.
  }
}

void TakeScanResult(ScanResult* result) {
  const std::unique_ptr<ScanResult> owned(result);
  EngineState& engine = Engine();
  // A scan hidden before it ended must neither show its result nor end the scan that followed it.
  if (owned && owned->generation != engine.scanGeneration) return;
  if (!engine.scanBusy.exchange(false)) return;
  if (owned) {
    engine.elements = std::move(owned->elements);
    engine.labelsArea = owned->area;
  }
  if (engine.elements.empty()) return;
  HideEngineWindow(EngineWindow::Overlay);
  engine.gridShown = false;
  DrawElementLabels();
  ShowEngineWindow(EngineWindow::Overlay);
  engine.labelsShown = true;
}

void HideElementLabels() {
  EngineState& engine = Engine();
  engine.scanBusy.exchange(false);
  ++engine.scanGeneration;
  if (!engine.labelsShown) return;
  HideEngineWindow(EngineWindow::Overlay);
  engine.labelsShown = false;
}

void DrawElementLabels() {
  const EngineState& engine = Engine();
  const ScreenRect& area = engine.labelsArea;
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (width < 1 || height < 1) return;
  MoveEngineWindow(EngineWindow::Overlay, area.left, area.top, width, height);
  const WindowPixels target = AcquireWindowPixels(EngineWindow::Overlay, width, height);
  if (target.pixels == nullptr) return;
  RenderElementLabels(*CreatePixelCanvas(target.pixels, target.width, target.height, target.stride), engine.elements,
                      area, engine.settings.segmentColor);
  PresentWindowPixels(EngineWindow::Overlay);
}

void ClickElement(int n, uint32_t button, int count) {
  EngineState& engine = Engine();
  if (!engine.labelsShown || n < 1 || n > static_cast<int>(engine.elements.size())) return;
  HideEngineWindow(EngineWindow::Overlay);
  engine.labelsShown = false;
  const ScreenRect& element = engine.elements[n - 1];
  MovePointerTo({(element.left + element.right) / 2, (element.top + element.bottom) / 2});
  ClickAtCursor(button, count);
}

}  // namespace virelo
