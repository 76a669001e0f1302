#include "engine/wheel/wheel_view.h"

#include "engine/core/engine_state.h"
#include "engine/platform/windows.h"

namespace virelo {

void ShowWheel() {
  WheelView& view = Engine().wheelView;
  view.hoverSegment = -1;
  DrawWheel();
  ShowEngineWindow(EngineWindow::Wheel);
  view.visible = true;
}

void HideWheel() {
  WheelView& view = Engine().wheelView;
  HideEngineWindow(EngineWindow::Wheel);
  view.visible = false;
  view.hoverSegment = -1;
}

// Nothing is taken from the user yet when the wheel shows, so there is nothing to give back.
void RestoreFocus() {}

void ToggleWheel() {
  if (!Engine().wheelView.visible) {
    ShowWheel();
  } else {
    HideWheel();
    RestoreFocus();
  }
}

// The wheel window has no picture of its own until the renderer paints it here.
void DrawWheel() {}

}  // namespace virelo
