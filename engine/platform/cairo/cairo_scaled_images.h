#pragma once

#include <cairo.h>

#include "engine/platform/canvas.h"

namespace virelo {

// An image scaled into a box, its alpha multiplied and clipped to the box, drawn on a transparent
// picture of the whole pixels the box touches.
struct ScaledImage {
  cairo_surface_t* surface = nullptr;
  int x = 0;
  int y = 0;
};

// Paints image scaled into box on cr, its alpha multiplied by alpha, clipped to the box.
void PaintImageInBox(cairo_t* cr, const Image& image, const RectF& box, float alpha);

// The scaled picture of image in box, drawn anew unless the same pixels were scaled into the same
// box with the same alpha before. Valid until the next call.
const ScaledImage& ScaledImageIn(const Image& image, const RectF& box, float alpha);

}  // namespace virelo
