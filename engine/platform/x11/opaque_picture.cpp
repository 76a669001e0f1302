#include "engine/platform/x11/opaque_picture.h"

#include <algorithm>
#include <array>

#include "engine/platform/x11/picture_cut.h"

namespace virelo {

namespace {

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

int ShowStraight(const uint32_t* in, uint32_t* out, int x, int width) {
  while (x < width && in[x] >= 0x80000000u) {
    // Fills are mostly of one colour: a pixel's answer holds for the same pixels after it.
    const uint32_t pixel = in[x], shown = OpaqueStraight(pixel);
    do {
      out[x++] = shown;
    } while (x < width && in[x] == pixel);
  }
  return x;
}

bool AllFromOverBlackMinAlpha(const uint32_t* eight) {
  uint32_t least = eight[0];
  for (int i = 1; i < 8; ++i) least = std::min(least, eight[i]);
  return least >= kOverBlackMinAlpha << 24;
}

// A premultiplied pixel composed over black is its own colour values; inside a fill eight of them
// are taken at once.
int ShowOverBlack(const uint32_t* in, uint32_t* out, int x, int width) {
  while (x + 8 <= width && AllFromOverBlackMinAlpha(in + x)) {
    for (int i = 0; i < 8; ++i) out[x + i] = in[x + i] | 0xFF000000u;
    x += 8;
  }
  for (; x < width && in[x] >= kOverBlackMinAlpha << 24; ++x) out[x] = in[x] | 0xFF000000u;
  return x;
}

// A lambda, so that the scan is compiled with the run's code inline.
constexpr auto kShowStraight = [](const uint32_t* in, uint32_t* out, int x, int end) {
  return ShowStraight(in, out, x, end);
};

}  // namespace

void MakeOpaquePicture(const uint32_t* picture, uint32_t* opaque, int width, int height,
                       std::vector<xcb_rectangle_t>& shape) {
  CutPicture<128>(picture, opaque, width, height, shape, kShowStraight, [](const uint32_t*) {});
}

void MakeOpaquePictureKeepingRuns(const uint32_t* picture, uint32_t* opaque, int width, int height,
                                  std::vector<xcb_rectangle_t>& shape, PictureRuns& runs) {
  runs.words.clear();
  runs.pixels = 0;
  CutPicture<128>(picture, opaque, width, height, shape, kShowStraight,
                  [&](const uint32_t* row) { AddToPictureRuns(row, static_cast<size_t>(width), runs); });
}

void MakePictureOverBlack(const uint32_t* picture, uint32_t* opaque, int width, int height,
                          std::vector<xcb_rectangle_t>& shape) {
  CutPicture<kOverBlackMinAlpha>(
      picture, opaque, width, height, shape,
      [](const uint32_t* in, uint32_t* out, int x, int end) { return ShowOverBlack(in, out, x, end); },
      [](const uint32_t*) {});
}

}  // namespace virelo
