#pragma once

namespace virelo {

struct WheelView {
  bool visible = false;
  int currentWheel = 0;
  int hoverSegment = -1;
};

void ShowWheel();
void HideWheel();
void RestoreFocus();
// Shows the wheel when hidden, else hides it and gives the focus back.
void ToggleWheel();
void DrawWheel();

}  // namespace virelo
