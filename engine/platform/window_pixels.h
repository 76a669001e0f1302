#pragma once

#include <cstdint>
#include <string_view>

#include "engine/platform/windows.h"

namespace virelo {

// The picture of an engine window: premultiplied ARGB pixels, top-down, stride bytes per row.
struct WindowPixels {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

// Memory for the window's next picture, holding the previous one of that size until drawn over;
// no pixels without the window. Shared with the display server where it can be, so that a push
// copies nothing in this process. Valid until the next call for the same window.
WindowPixels AcquireWindowPixels(EngineWindow window, int width, int height);
// Hands the acquired picture to the window in one push. The window keeps showing it, also after
// it is hidden and shown again, until the next push. Where nothing blends the windows onto the
// desktop, the window is cut to an opaque picture made from this one and follows such a blender
// coming and going: the wheel's picture composed over black without its nearly transparent pixels,
// so that each alpha level stays a shade of its own; the others' pixels of alpha at least one half
// at their straight colour.
// The overlay window's pictures stay with the display server, which shows them again itself when
// the window is mapped or uncovered; one presented with a keepAs name stays there after the next
// one is presented, for PresentKeptWindowPixels.
void PresentWindowPixels(EngineWindow window, std::string_view keepAs = {});
// Keeps the acquired picture under key as if it had been presented, without showing it.
void KeepWindowPixels(EngineWindow window, std::string_view key);
// Whether a picture of width x height is kept under key.
bool KeepsWindowPixels(EngineWindow window, std::string_view key, int width, int height);
// Presents the picture kept under key when it is width x height, without drawing or sending it
// again; false when no such picture is kept (there is a limit to what is kept).
bool PresentKeptWindowPixels(EngineWindow window, std::string_view key, int width, int height);

}  // namespace virelo
