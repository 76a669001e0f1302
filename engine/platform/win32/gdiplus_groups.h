#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <functional>
#include <string_view>

#include "engine/platform/canvas.h"

namespace virelo {

// A group's finished picture, cropped to what it covers, to be drawn at (x, y).
struct GdiplusGroupPicture {
  Gdiplus::GpBitmap* bitmap = nullptr;
  int x = 0;
  int y = 0;
};

// The picture draw puts on a transparent width x height canvas, kept by key: a wheel draws the
// same segments frame after frame, and rasterising them anew each time costs many times more than
// composing the kept picture, which gives the very same pixels.
GdiplusGroupPicture PictureOfGdiplusGroup(std::string_view key, int width, int height,
                                          const std::function<void(Canvas&)>& draw);

}  // namespace virelo
