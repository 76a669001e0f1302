#pragma once

#include <cairo.h>

#include <functional>
#include <string_view>

#include "engine/platform/canvas.h"

namespace virelo {

// A drawing group's picture: an image of what it drew, placed at (x, y); no surface when the
// group drew nothing inside the canvas, or when it draws everything source-over (inPlace), which
// then goes straight onto the canvas.
struct GroupPicture {
  cairo_surface_t* surface = nullptr;
  int x = 0;
  int y = 0;
  bool inPlace = false;
};

// The picture of the group with that key on a width x height canvas, drawn by draw unless it is
// kept from before (or what says that it goes in place). Valid until the next call.
const GroupPicture& PictureOfGroup(std::string_view key, int width, int height,
                                   const std::function<void(Canvas&)>& draw);

}  // namespace virelo
