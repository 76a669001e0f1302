#pragma once

#include <atomic>
#include <cstdint>

namespace virelo {

struct WheelPoint {
  int x = 0;
  int y = 0;
};

// What the wheel shows and where its virtual cursor is; owned by the GUI thread.
struct WheelView {
  std::atomic<bool> visible{false};  // read by the voice thread too
  int currentWheel = 0;
  int hoverSegment = -1;
  int hoverArrow = -1;  // 0 left, 1 right
  int cursorX = 0, cursorY = 0;
  int pendingDx = 0, pendingDy = 0;
  uint64_t lastMouseMoveTick = 0;
  bool gazeDriving = false;
  // The wheel follows the real pointer instead of holding it (wheelFollowsPointer, as it was when
  // the wheel was shown); the pointer moved since the last tick; it moved the cursor last, so a
  // dwell runs as for the gaze.
  bool followingPointer = false;
  bool pointerMoved = false;
  bool pointerDriving = false;
  int dwellTarget = -1;  // a segment, 100 + an arrow, or none
  uint64_t dwellStartTick = 0;
  float dwellProgress = 0;
  WheelPoint savedPointer;
  uint32_t savedForeground = 0;  // the window that had the focus, 0 for none
  bool restorePending = false;
  // Taken when the wheel shows, for turning gaze points into window pixels on every tick.
  int windowLeft = 0, windowTop = 0;
  // The primary monitor need not start at the screen's origin on X11.
  int primaryLeft = 0, primaryTop = 0;
  int primaryWidth = 0, primaryHeight = 0;
  unsigned timer = 0;
  // The timer is paused while no tick could change anything; motion, a gaze point or a change of
  // the wheels or settings resume it. A gaze point comes on another thread and wakes the tick
  // only while wakeOnGazePoint is set.
  bool tickAsleep = false;
  std::atomic<bool> wakeOnGazePoint{false};
};

void ShowWheel();
void HideWheel();
void RestoreFocus();
// Shows the wheel when hidden, else hides it and gives the focus back.
void ToggleWheel();
// Renders the current wheel in the view's state and pushes it to the wheel window.
void DrawWheel();
// Pages through the wheels while the wheel is shown and there are at least two.
void PageWheel(int delta);
// The choose request: pages on an arrow, or hides the wheel and runs the segment under the
// virtual cursor.
void ChooseAtCursor();

}  // namespace virelo
