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
  // The display server keeps no pixels for a hidden window, nor for a window whose size changes,
  // so a picture pushed before the move would be lost. The window takes its place first and the
  // picture follows in the same batch of requests, before anything else is drawn.
  MoveEngineWindow(EngineWindow::Overlay, area.left, area.top, width, height);
  ShowEngineWindow(EngineWindow::Overlay);
  PresentWindowPixels(EngineWindow::Overlay);
}

}  // namespace virelo
