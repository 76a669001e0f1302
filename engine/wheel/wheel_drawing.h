#pragma once

#include "engine/platform/canvas.h"

namespace virelo {

// Draws the whole wheel picture (kWheelWidth x kWheelHeight) for the engine's current wheels,
// settings and wheel view; DrawWheel pushes what this draws to the wheel window.
void RenderWheel(Canvas& canvas);

}  // namespace virelo
