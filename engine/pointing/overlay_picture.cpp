#include "engine/pointing/overlay_picture.h"

#include "engine/platform/window_pixels.h"
#include "engine/platform/windows.h"

namespace virelo {

void ShowOverlayPicture(const ScreenRect& area, void (*draw)(Canvas& canvas, int width, int height)) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (width < 1 || height < 1) return;
  const WindowPixels target = AcquireWindowPixels(EngineWindow::Overlay, width, height);
  if (target.pixels == nullptr) return;
  draw(*CreatePixelCanvas(target.pixels, target.width, target.height, target.stride), width, height);
  // The display server keeps no pixels for a window whose size changes, so a picture pushed
  // before the move would be lost. The window takes its place first; the picture follows in the
  // same batch of requests, at once when the window is shown, else with the map.
  MoveEngineWindow(EngineWindow::Overlay, area.left, area.top, width, height);
  PresentWindowPixels(EngineWindow::Overlay);
  ShowEngineWindow(EngineWindow::Overlay);
}

}  // namespace virelo
