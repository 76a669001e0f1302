#pragma once

namespace virelo {

struct PointerHoldHandlers {
  void (*motion)(int dx, int dy);  // relative motion of a physical pointer, one count per pixel
  void (*leftPress)();             // a physical left press
};

// Takes every physical pointer (also one plugged in meanwhile) away from the desktop: its
// events reach no other window and the pointer stays still, while synthetic input passes.
void HoldPhysicalPointers(PointerHoldHandlers handlers);
void ReleasePhysicalPointers();

}  // namespace virelo
