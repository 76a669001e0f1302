#pragma once

#include "engine/platform/canvas.h"
#include "engine/platform/screen.h"

namespace virelo {

// Draws a picture of area's size with draw and shows it in the overlay window over exactly
// area, on top. Nothing for an area under one pixel wide or high: the overlay keeps what it had.
void ShowOverlayPicture(const ScreenRect& area, void (*draw)(Canvas& canvas, int width, int height));

}  // namespace virelo
