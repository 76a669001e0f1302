/*
 * Keeps one memory bitmap per engine window and pushes it to the screen as a layered window's
 * content. A caller acquires the pixels, draws into them and then presents; both steps find the
 * bitmap in the shared context by the window's index. Pictures are not kept under names here: the
 * queries for them answer false.
 */
#include "engine/platform/window_pixels.h"

#include "engine/platform/win32/win32_context.h"

namespace virelo {

void FreeWindowPicture(WindowPicture& picture) {
  if (picture.dc != nullptr) {
    // GDI does not delete a bitmap that is still selected into a device context, so the original
    // object goes back first.
    SelectObject(picture.dc, picture.previous);
    DeleteDC(picture.dc);
  }
  if (picture.bitmap != nullptr) DeleteObject(picture.bitmap);
  // Zeroed sizes match no accepted request, so the next acquire builds a new bitmap.
  picture = {};
}

WindowPixels AcquireWindowPixels(EngineWindow window, int width, int height) {
  if (WindowHandle(window) == nullptr || width <= 0 || height <= 0) return {};
  WindowPicture& picture = W().pictures[static_cast<int>(window)];
  if (picture.width != width || picture.height != height) {
    FreeWindowPicture(picture);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) return {};
    picture.dc = CreateCompatibleDC(nullptr);
    picture.previous = SelectObject(picture.dc, bitmap);
    picture.bitmap = bitmap;
    picture.bits = static_cast<uint32_t*>(bits);
    picture.width = width;
    picture.height = height;
  }
  // 32-bit rows need no padding: a width of 100 gives a stride of 400 bytes.
  return {picture.bits, width, height, width * 4};
}

// A layered window keeps its picture itself; nothing is kept besides.
void PresentWindowPixels(EngineWindow window, std::string_view) {
  HWND handle = WindowHandle(window);
  const WindowPicture& picture = W().pictures[static_cast<int>(window)];
  if (handle == nullptr || picture.dc == nullptr) return;
  GdiFlush();
  SIZE size{picture.width, picture.height};
  POINT origin{0, 0};
  // Premultiplied per-pixel alpha, as the canvas draws it; the system blends it onto the desktop.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // The null position leaves the window where it is, while its size follows the picture's.
  UpdateLayeredWindow(handle, nullptr, nullptr, &size, picture.dc, &origin, 0, &blend, ULW_ALPHA);
}

void KeepWindowPixels(EngineWindow, std::string_view) {}

bool KeepsWindowPixels(EngineWindow, std::string_view, int, int) { return false; }

bool PresentKeptWindowPixels(EngineWindow, std::string_view, int, int) { return false; }

}  // namespace virelo
