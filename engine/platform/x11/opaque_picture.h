#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

namespace virelo {

// Without a compositing manager the server shows a window's pixel values as they are, its alpha
// ignored. What such a window can show of a premultiplied picture is its pixels of alpha at least
// one half, opaque and at their straight colour, with everything else cut away by its shape.
//
// Writes those pixels of picture into opaque (the others are left as they were) and returns in
// shape the set of them as rectangles, ordered in bands of rows (the y-x banded order of the shape
// requests). Both pictures are width x height, top-down, without padding between rows.
void MakeOpaquePicture(const uint32_t* picture, uint32_t* opaque, int width, int height,
                       std::vector<xcb_rectangle_t>& shape);

}  // namespace virelo
