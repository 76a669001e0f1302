#pragma once

#include "engine/platform/canvas.h"

namespace virelo {

// Draws the whole wheel picture (kWheelWidth x kWheelHeight) for the engine's current wheels,
// settings and wheel view; DrawWheel pushes what this draws to the wheel window.
void RenderWheel(Canvas& canvas);
// Renders the wheel once into the wheel window's memory without showing it, so that the fonts,
// the text layouts and the drawing library are ready before the first show.
void WarmWheelDrawing();

}  // namespace virelo
