#pragma once

#include <xcb/xcb.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/platform/x11/pixel_blocks.h"

namespace virelo {

// The scan both cuts share, for pixels of alpha at least kMinAlpha: showRun(in, out, x, width)
// writes what the kept pixels of a row from x on show into out (in and out are the row in picture
// and opaque) and returns where they end. The other pixels of opaque are left as they were; shape
// is the set of the kept ones as rectangles in bands of rows (the y-x banded order of the shape
// requests). Both pictures are width x height, top-down, without padding between rows.
// afterRow(in) is told of each row once it is cut, while it is still in the processor's cache.
template <uint32_t kMinAlpha, typename ShowRun, typename AfterRow>
void CutPicture(const uint32_t* picture, uint32_t* opaque, int width, int height, std::vector<xcb_rectangle_t>& shape,
                ShowRun showRun, AfterRow afterRow) {
  // A power of two, so that a block of pixels can be passed over by the bits of all of them together.
  static_assert(std::has_single_bit(kMinAlpha) && kMinAlpha < 256);
  constexpr uint32_t kKept = kMinAlpha << 24;

  const auto sameRuns = [](const xcb_rectangle_t* a, const xcb_rectangle_t* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      if (a[i].x != b[i].x || a[i].width != b[i].width) return false;
    }
    return true;
  };
  shape.clear();
  // The last band: its rectangles are shape[bandStart...], and it ends above row bandEnd.
  size_t bandStart = 0;
  int bandEnd = -1;
  for (int row = 0; row < height; ++row) {
    const size_t offset = static_cast<size_t>(row) * static_cast<size_t>(width);
    const uint32_t* in = picture + offset;
    uint32_t* out = opaque + offset;
    const size_t rowStart = shape.size();
    for (int x = 0; x < width;) {
      // Most of a picture is cut away; a block of pixels is passed over at once.
      while (x + kBlockPixels <= width && !BlockHasBits(in + x, ~(kKept - 1))) x += kBlockPixels;
      if (x == width) break;
      if (in[x] < kKept) {
        ++x;
        continue;
      }
      const int runStart = x;
      x = showRun(in, out, x, width);
      shape.push_back({static_cast<int16_t>(runStart), static_cast<int16_t>(row), static_cast<uint16_t>(x - runStart), 1});
    }
    afterRow(in);
    const size_t runs = shape.size() - rowStart;
    if (runs == 0) continue;
    // A row like the band above it makes that band one row higher.
    if (bandEnd == row && rowStart - bandStart == runs && sameRuns(&shape[bandStart], &shape[rowStart], runs)) {
      shape.resize(rowStart);
      for (size_t i = bandStart; i < rowStart; ++i) ++shape[i].height;
    } else {
      bandStart = rowStart;
    }
    bandEnd = row + 1;
  }
}

}  // namespace virelo
