#include "engine/pointing/overlay_picture.h"

#include "engine/platform/window_pixels.h"
#include "engine/platform/windows.h"

namespace virelo {

namespace {

bool Draw(int width, int height, void (*draw)(Canvas& canvas, int width, int height)) {
  const WindowPixels target = AcquireWindowPixels(EngineWindow::Overlay, width, height);
  if (target.pixels == nullptr) return false;
  draw(*CreatePixelCanvas(target.pixels, target.width, target.height, target.stride), width, height);
  return true;
}

}  // namespace

void ShowOverlayPicture(const ScreenRect& area, std::string_view key,
                        void (*draw)(Canvas& canvas, int width, int height)) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (width < 1 || height < 1) return;
  // The window has no background and keeps no pixels through a change of size, so it takes its
  // place first; picture and shape follow, before the map of a hidden window, whose first frame
  // is then the finished picture, and all of it shows at once.
  const bool kept = !key.empty() && KeepsWindowPixels(EngineWindow::Overlay, key, width, height);
  if (!kept && !Draw(width, height, draw)) return;
  BeginWindowChanges();
  MoveEngineWindow(EngineWindow::Overlay, area.left, area.top, width, height);
  if (kept) {
    PresentKeptWindowPixels(EngineWindow::Overlay, key, width, height);
  } else {
    PresentWindowPixels(EngineWindow::Overlay, key);
  }
  ShowEngineWindow(EngineWindow::Overlay);
  EndWindowChanges();
}

void PrepareOverlayPicture(const ScreenRect& area, std::string_view key,
                           void (*draw)(Canvas& canvas, int width, int height)) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (width < 1 || height < 1) return;
  if (Draw(width, height, draw)) KeepWindowPixels(EngineWindow::Overlay, key);
}

}  // namespace virelo
