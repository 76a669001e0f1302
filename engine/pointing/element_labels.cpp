#include "engine/pointing/element_labels.h"

#include <string>

#include "engine/config/text.h"
#include "engine/core/engine_state.h"
#include "engine/core/overlay_colors.h"
#include "engine/input/click_at_cursor.h"
#include "engine/platform/windows.h"
#include "engine/pointing/grid_geometry.h"
#include "engine/pointing/overlay_picture.h"

namespace virelo {

namespace {

constexpr float kBadgeHeight = 18;

void DrawElementLabels() {
  ShowOverlayPicture(Engine().labelsArea, [](Canvas& canvas, int, int) { RenderElementLabels(canvas); });
}

}  // namespace

void RenderElementLabels(Canvas& canvas) {
  const EngineState& engine = Engine();
  const uint32_t color = engine.settings.segmentColor;
  const Font font{"Segoe UI", 13, true};
  canvas.Clear();
  for (size_t k = 1; k <= engine.elements.size(); ++k) {
    const ScreenRect& element = engine.elements[k - 1];
    const RectF box{static_cast<float>(element.left - engine.labelsArea.left),
                    static_cast<float>(element.top - engine.labelsArea.top),
                    static_cast<float>(element.right - element.left),
                    static_cast<float>(element.bottom - element.top)};
    canvas.FillRectangle(box, FromBgr(color, 22));
    canvas.DrawRectangle(box, FromBgr(color, 215), 2);
    const std::u16string number = FromUtf8(std::to_string(k));
    const RectF badge{box.x, box.y, 9.0f * static_cast<float>(number.size()) + 14, kBadgeHeight};
    canvas.FillRectangle(badge, FromBgr(color, 235));
    canvas.DrawText(number, font, badge, White(255));
  }
}

void TakeScanResult(std::unique_ptr<ScanResult> result) {
  EngineState& engine = Engine();
  if (!engine.scanBusy.exchange(false)) return;
  if (result) {
    engine.elements = std::move(result->elements);
    engine.labelsArea = result->area;
    result.reset();
  }
  if (engine.elements.empty()) return;
  HideEngineWindow(EngineWindow::Overlay);
  engine.gridVisible = false;
  DrawElementLabels();
  engine.labelsVisible = true;
}

void HideElementLabels() {
  EngineState& engine = Engine();
  engine.scanBusy.exchange(false);
  if (engine.labelsVisible) {
    HideEngineWindow(EngineWindow::Overlay);
    engine.labelsVisible = false;
  }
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
