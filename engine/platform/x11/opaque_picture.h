#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "engine/platform/x11/picture_runs.h"

namespace virelo {

// Without a compositing manager the server shows a window's pixel values as they are, its alpha
// ignored, so a window shows an opaque picture made from the premultiplied one it was drawn as,
// with everything else cut away by its shape. Both functions write the opaque pixels into opaque
// (the others are left as they were) and return in shape the set of them as rectangles, ordered
// in bands of rows (the y-x banded order of the shape requests). Both pictures are width x
// height, top-down, without padding between rows.

// The pixels of alpha at least one half, at their straight colour: outlines and numbers keep
// their full brightness, faint fills are cut away.
void MakeOpaquePicture(const uint32_t* picture, uint32_t* opaque, int width, int height,
                       std::vector<xcb_rectangle_t>& shape);
// The same, and the picture kept in runs, made in the same pass.
void MakeOpaquePictureKeepingRuns(const uint32_t* picture, uint32_t* opaque, int width, int height,
                                  std::vector<xcb_rectangle_t>& shape, PictureRuns& runs);

// The picture composed over black, the colour of the text shadows, so that every alpha level it
// uses stays a shade of its own (a dimmed segment darker than a highlighted one, a shadow dark);
// only pixels of alpha below kOverBlackMinAlpha are cut away.
inline constexpr uint32_t kOverBlackMinAlpha = 64;
void MakePictureOverBlack(const uint32_t* picture, uint32_t* opaque, int width, int height,
                          std::vector<xcb_rectangle_t>& shape);

}  // namespace virelo
