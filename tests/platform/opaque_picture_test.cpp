// What a window shows of its picture without a compositing manager: the opaque pixels at their
// straight colour, and the shape of them in the banded order the shape requests want.
#include "engine/platform/x11/opaque_picture.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace virelo {
namespace {

constexpr uint32_t kUntouched = 0x12345678;

using Cut = void (*)(const uint32_t*, uint32_t*, int, int, std::vector<xcb_rectangle_t>&);

std::vector<xcb_rectangle_t> ShapeOf(const std::vector<uint32_t>& picture, int width, int height,
                                     std::vector<uint32_t>* opaque = nullptr, Cut cut = MakeOpaquePicture) {
  std::vector<uint32_t> out(picture.size(), kUntouched);
  std::vector<xcb_rectangle_t> shape{{9, 9, 9, 9}};  // left from an earlier frame
  cut(picture.data(), out.data(), width, height, shape);
  if (opaque != nullptr) *opaque = out;
  return shape;
}

TEST(OpaquePicture, PixelsOfAlphaFromOneHalfShowOpaqueAtTheirStraightColour) {
  const struct {
    uint32_t premultiplied, shown;
  } cases[] = {
      {0x7F7F7F7F, kUntouched},  // alpha 127: cut away
      {0x80402010, 0xFF804020},  // alpha 128: each channel times 255 / 128
      {0xC8664B00, 0xFF826000},  // alpha 200
      {0x87876E13, 0xFFFFD024},  // alpha 135 (a segment's fill): white stays white
      {0xFF123456, 0xFF123456},  // opaque: as it is
      {0x00000000, kUntouched},
  };
  std::vector<uint32_t> picture;
  for (const auto& c : cases) picture.push_back(c.premultiplied);
  std::vector<uint32_t> opaque;
  ShapeOf(picture, static_cast<int>(picture.size()), 1, &opaque);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(opaque[i], cases[i].shown) << std::hex << cases[i].premultiplied;
  }
}

TEST(OpaquePicture, OverBlackPixelsFromAQuarterAlphaShowTheirPremultipliedColour) {
  const struct {
    uint32_t premultiplied, shown;
  } cases[] = {
      {0x3F3F3F3F, kUntouched},  // alpha 63: cut away
      {0x40402010, 0xFF402010},  // alpha 64
      {0x5A5A5A5A, 0xFF5A5A5A},  // alpha 90 (the dwell ring's background)
      {0x78000000, 0xFF000000},  // a shadow
      {0x87876E13, 0xFF876E13},  // a dimmed segment stays darker than its highlight
      {0xFF123456, 0xFF123456},
      {0x00000000, kUntouched},
  };
  std::vector<uint32_t> picture;
  for (const auto& c : cases) picture.push_back(c.premultiplied);
  std::vector<uint32_t> opaque;
  const std::vector<xcb_rectangle_t> shape =
      ShapeOf(picture, static_cast<int>(picture.size()), 1, &opaque, MakePictureOverBlack);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(opaque[i], cases[i].shown) << std::hex << cases[i].premultiplied;
  }
  ASSERT_EQ(shape.size(), 1u);
  EXPECT_EQ(shape[0].x, 1);
  EXPECT_EQ(shape[0].width, 5);
}

TEST(OpaquePicture, RowsOfTheSameRunsMakeOneBandAndAnEmptyRowEndsIt) {
  const uint32_t o = 0xFF000000, _ = 0;
  const std::vector<uint32_t> picture = {
      _, _, _, _, _, _,  //
      _, o, o, _, o, o,  //
      _, o, o, _, o, o,  //
      o, o, o, o, o, o,  //
      _, _, _, _, _, _,  //
      o, o, o, o, o, o,  //
      o, o, o, o, o, o,  //
  };
  const std::vector<xcb_rectangle_t> shape = ShapeOf(picture, 6, 7);
  const std::vector<std::vector<int>> expected = {{1, 1, 2, 2}, {4, 1, 2, 2}, {0, 3, 6, 1}, {0, 5, 6, 2}};
  ASSERT_EQ(shape.size(), expected.size());
  for (size_t i = 0; i < shape.size(); ++i) {
    EXPECT_EQ((std::vector<int>{shape[i].x, shape[i].y, shape[i].width, shape[i].height}), expected[i]) << i;
  }
  EXPECT_TRUE(ShapeOf(std::vector<uint32_t>(12, 0x7FFFFFFF), 4, 3).empty());
}

// Random pictures: the rectangles cover exactly the kept pixels, once each, in y-x bands.
TEST(OpaquePicture, TheShapeIsExactlyTheKeptPixelsInBands) {
  std::mt19937 random(21);
  for (int round = 0; round < 100; ++round) {
    const bool overBlack = round % 2 == 1;
    const int width = 1 + static_cast<int>(random() % 40), height = 1 + static_cast<int>(random() % 30);
    std::vector<uint32_t> picture(static_cast<size_t>(width) * height);
    // Runs of alike rows, so that bands form.
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const size_t i = static_cast<size_t>(y) * width + x;
        picture[i] = (y > 0 && random() % 3 != 0) ? picture[i - width] : static_cast<uint32_t>(random() % 256) << 24;
      }
    }
    const std::vector<xcb_rectangle_t> shape =
        ShapeOf(picture, width, height, nullptr, overBlack ? MakePictureOverBlack : MakeOpaquePicture);
    std::vector<int> covered(picture.size(), 0);
    for (size_t r = 0; r < shape.size(); ++r) {
      const xcb_rectangle_t& rect = shape[r];
      ASSERT_GT(rect.width, 0);
      ASSERT_GT(rect.height, 0);
      for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) ++covered[static_cast<size_t>(y) * width + x];
      }
      if (r == 0) continue;
      const xcb_rectangle_t& before = shape[r - 1];
      const bool sameBand = before.y == rect.y;
      if (sameBand) {
        EXPECT_EQ(before.height, rect.height);
        EXPECT_LT(before.x + before.width, rect.x);  // apart, or they would be one run
      } else {
        EXPECT_GE(rect.y, before.y + before.height);
      }
    }
    for (size_t i = 0; i < picture.size(); ++i) {
      ASSERT_EQ(covered[i], picture[i] >= (overBlack ? 0x40000000u : 0x80000000u) ? 1 : 0)
          << "round " << round << ", pixel " << i;
    }
  }
}

}  // namespace
}  // namespace virelo
