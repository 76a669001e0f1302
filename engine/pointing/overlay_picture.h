#pragma once

#include <string_view>

#include "engine/platform/canvas.h"
#include "engine/platform/screen.h"

namespace virelo {

// Draws a picture of area's size with draw and shows it in the overlay window over exactly
// area, on top. Nothing for an area under one pixel wide or high: the overlay keeps what it had.
// A picture with a key (one that names everything it depends on besides its size) is kept, and
// a later show of the same key and size shows it without drawing it again.
void ShowOverlayPicture(const ScreenRect& area, std::string_view key,
                        void (*draw)(Canvas& canvas, int width, int height));
// The same for a picture that is not kept.
inline void ShowOverlayPicture(const ScreenRect& area, void (*draw)(Canvas& canvas, int width, int height)) {
  ShowOverlayPicture(area, {}, draw);
}
// Draws the picture with that key for an area's size in advance, without showing it.
void PrepareOverlayPicture(const ScreenRect& area, std::string_view key,
                           void (*draw)(Canvas& canvas, int width, int height));

}  // namespace virelo
