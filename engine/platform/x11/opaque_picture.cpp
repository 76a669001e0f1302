#include "engine/platform/x11/opaque_picture.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace virelo {

namespace {

constexpr uint32_t kHalfAlpha = 0x80000000u;

// 255 / alpha in 16.16 fixed point, for the alphas a kept pixel can have.
constexpr std::array<uint32_t, 256> kStraightFactors = [] {
  std::array<uint32_t, 256> factors{};
  for (uint32_t alpha = 128; alpha < 256; ++alpha) factors[alpha] = ((255u << 16) + alpha / 2) / alpha;
  return factors;
}();

uint32_t Straight(uint32_t channel, uint32_t factor) { return std::min<uint32_t>(255, (channel * factor + 0x8000) >> 16); }

uint32_t OpaqueStraight(uint32_t pixel) {
  const uint32_t alpha = pixel >> 24;
  if (alpha == 255) return pixel;
  const uint32_t factor = kStraightFactors[alpha];
  return 0xFF000000u | Straight(pixel >> 16 & 0xFF, factor) << 16 | Straight(pixel >> 8 & 0xFF, factor) << 8 |
         Straight(pixel & 0xFF, factor);
}

bool AnyHalfOpaque(const uint32_t* eight) {
  uint32_t any = 0;
  for (int i = 0; i < 8; ++i) any |= eight[i];
  return any >= kHalfAlpha;
}

bool SameRuns(const xcb_rectangle_t* a, const xcb_rectangle_t* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (a[i].x != b[i].x || a[i].width != b[i].width) return false;
  }
  return true;
}

}  // namespace

void MakeOpaquePicture(const uint32_t* picture, uint32_t* opaque, int width, int height,
                       std::vector<xcb_rectangle_t>& shape) {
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
      // Most of a picture is cut away; eight pixels are passed over at once.
      while (x + 8 <= width && !AnyHalfOpaque(in + x)) x += 8;
      if (x == width) break;
      if (in[x] < kHalfAlpha) {
        ++x;
        continue;
      }
      const int runStart = x;
      while (x < width && in[x] >= kHalfAlpha) {
        // Fills are mostly of one colour: a pixel's answer holds for the same pixels after it.
        const uint32_t pixel = in[x], shown = OpaqueStraight(pixel);
        do {
          out[x++] = shown;
        } while (x < width && in[x] == pixel);
      }
      shape.push_back({static_cast<int16_t>(runStart), static_cast<int16_t>(row), static_cast<uint16_t>(x - runStart), 1});
    }
    const size_t runs = shape.size() - rowStart;
    if (runs == 0) continue;
    // A row like the band above it makes that band one row higher.
    if (bandEnd == row && rowStart - bandStart == runs && SameRuns(&shape[bandStart], &shape[rowStart], runs)) {
      shape.resize(rowStart);
      for (size_t i = bandStart; i < rowStart; ++i) ++shape[i].height;
    } else {
      bandStart = rowStart;
    }
    bandEnd = row + 1;
  }
}

}  // namespace virelo
