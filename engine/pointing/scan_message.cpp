/*
 * Shows one fixed message in the overlay window and takes it down by timer. The grid, labels and
 * help use the same window, so their flags decide whether the timer may still hide it.
 */
#include "engine/pointing/scan_message.h"

#include <algorithm>

#include "engine/core/engine_state.h"
#include "engine/core/overlay_colors.h"
#include "engine/platform/canvas.h"
#include "engine/platform/event_loop.h"
#include "engine/platform/windows.h"
#include "engine/pointing/overlay_picture.h"

namespace virelo {

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 56;
constexpr char16_t kText[] = u"To okno nie udostępnia elementów — użyj siatki";

unsigned hideTimer = 0;

void DrawMessage(Canvas& canvas, int width, int height) {
  canvas.Clear();
  const RectF box{0, 0, static_cast<float>(width), static_cast<float>(height)};
  canvas.FillRectangle(box, Black(225));
  canvas.DrawRectangle(box, FromBgr(Engine().settings.segmentColor, 235), 2);
  canvas.DrawText(kText, Font{"Segoe UI", 18, true}, box, White(255));
}

void HideMessage() {
  StopTimer(hideTimer);
  hideTimer = 0;
  const EngineState& engine = Engine();
  // If one of these was shown since, the overlay holds its picture now, and hiding it would take
  // that away.
  if (!engine.gridVisible && !engine.labelsVisible && !engine.helpVisible) HideEngineWindow(EngineWindow::Overlay);
}

}  // namespace

void ShowNoElementsMessage(const ScreenRect& window, int durationMs) {
  const ScreenRect monitor = MonitorRectAt({(window.left + window.right) / 2, (window.top + window.bottom) / 2});
  const int width = std::min(kWidth, monitor.right - monitor.left);
  // Width was cut to the monitor's, so these bounds stay in order. On a monitor from 0 to 1920, a
  // window from -200 to 200 gives -300, moved to 0.
  const int left = std::clamp((window.left + window.right - width) / 2, monitor.left, monitor.right - width);
  const int top = std::clamp((window.top + window.bottom - kHeight) / 2, monitor.top, monitor.bottom - kHeight);
  ShowOverlayPicture({left, top, left + width, top + kHeight}, DrawMessage);
  // A message still up gets its full time again; the old timer would end it early.
  if (hideTimer != 0) StopTimer(hideTimer);
  hideTimer = StartTimer(durationMs, HideMessage);
}

}  // namespace virelo
