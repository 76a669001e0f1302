#include "engine/pointing/element_labels.h"

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>

#include "engine/core/engine_state.h"
#include "engine/core/messages.h"
#include "engine/input/click_at_cursor.h"
#include "engine/platform/accessibility.h"
#include "engine/platform/event_loop.h"
#include "engine/platform/screen.h"
#include "engine/platform/windows.h"
#include "engine/pointing/grid_geometry.h"
#include "engine/pointing/label_drawing.h"
#include "engine/pointing/overlay_picture.h"
#include "engine/pointing/scan_message.h"
#include "engine/pointing/scan_outcome.h"

namespace virelo {

namespace {

std::atomic<int> runningScans{0};

// Results posted and not yet taken. A message the loop never delivers (the process ends first)
// would otherwise take its result with it unfreed.
class PostedResults {
 public:
  ~PostedResults() {
    for (ScanResult* result : results_) delete result;
  }
  void Add(ScanResult* result) {
    std::lock_guard lock(mutex_);
    results_.insert(result);
  }
  void Remove(ScanResult* result) {
    std::lock_guard lock(mutex_);
    results_.erase(result);
  }

 private:
  std::mutex mutex_;
  std::unordered_set<ScanResult*> results_;
};

PostedResults& Posted() {
  static PostedResults posted;
  return posted;
}

void RunScan(const ElementScanTarget& target) {
  auto* result = new ScanResult(ScanElements(target));
  Posted().Add(result);
  PostToMain(WM_OVERLAY_ELEMENTS, 0, reinterpret_cast<intptr_t>(result));
  --runningScans;
}

// Whether the overlay shows labels, and only them.
bool ShowsLabels(const EngineState& engine) {
  return engine.labelsVisible && !engine.gridVisible && !engine.helpVisible;
}

}  // namespace

int RunningElementScans() { return runningScans.load(); }

void StartElementScan(bool pageMode) {
  EngineState& engine = Engine();
  if (engine.scanBusy.exchange(true)) return;
  SwitchAccessibilityOn();
  // Labels shown stay until the new set replaces them: uncovering the window would have its
  // program repaint while it should be answering the scan. Whatever else the overlay shows goes.
  if (!ShowsLabels(engine)) HideEngineWindow(EngineWindow::Overlay);
  engine.gridVisible = false;
  auto target = std::make_unique<ElementScanTarget>(
      DescribeScanTarget(pageMode, std::chrono::steady_clock::now() + kScanBudget));
  target->generation = ++engine.scanGeneration;
  ++runningScans;
  try {
    std::thread([target = std::move(target)] { RunScan(*target); }).detach();
  } catch (const std::system_error&) {
    // Without a thread the busy flag stays set until the labels are hidden.
    --runningScans;
  }
}

void TakeScanResult(std::unique_ptr<ScanResult> result) {
  if (result) Posted().Remove(result.get());
  EngineState& engine = Engine();
  // A scan hidden before it ended must neither show its result nor end the scan that followed it.
  if (result && result->generation != engine.scanGeneration) return;
  if (!engine.scanBusy.exchange(false)) return;
  if (result) {
    const ScanOutcome outcome = OutcomeOf(*result);
    engine.labelsCount = static_cast<int>(result->elements.size());
    engine.labelsOutcome = outcome;
    // The old set goes with the picture that showed it, unless the new one takes its place.
    if (engine.labelsVisible && (result->elements.empty() || result->area != engine.labelsArea)) {
      HideEngineWindow(EngineWindow::Overlay);
      engine.labelsVisible = false;
    }
    if (outcome == ScanNoFrame) ShowNoElementsMessage(result->foregroundRect);
    engine.elements = std::move(result->elements);
    engine.labelsArea = result->area;
  }
  if (engine.elements.empty()) return;
  // A picture of the same place replaces shown labels at once; anything else is hidden first, so
  // that the first frame shown is the finished picture.
  if (!ShowsLabels(engine)) HideEngineWindow(EngineWindow::Overlay);
  engine.gridVisible = false;
  DrawElementLabels();
  engine.labelsVisible = true;
}

void HideElementLabels() {
  EngineState& engine = Engine();
  engine.scanBusy.exchange(false);
  ++engine.scanGeneration;
  if (!engine.labelsVisible) return;
  HideEngineWindow(EngineWindow::Overlay);
  engine.labelsVisible = false;
}

void DrawElementLabels() {
  ShowOverlayPicture(Engine().labelsArea, [](Canvas& canvas, int, int) {
    const EngineState& engine = Engine();
    RenderElementLabels(canvas, engine.elements, engine.labelsArea, engine.settings.segmentColor);
  });
}

void ClickElement(int n, uint32_t button, int count) {
  EngineState& engine = Engine();
  if (!engine.labelsVisible || n < 1 || n > static_cast<int>(engine.elements.size())) return;
  HideEngineWindow(EngineWindow::Overlay);
  engine.labelsVisible = false;
  MovePointerTo(RectCentre(engine.elements[n - 1]));
  ClickAtCursor(button, count);
}

}  // namespace virelo
