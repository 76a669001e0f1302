// A kept picture in its few words gives back every pixel as it was drawn, also when they are made
// a row at a time by the opaque cut.
#include "engine/platform/x11/picture_runs.h"

#include "engine/platform/x11/opaque_picture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace virelo {
namespace {

TEST(PictureRuns, EveryPictureComesBackAsItWasAndFillsTakeFewWords) {
  std::mt19937 random(7);
  const auto noise = [&](size_t count) {
    std::vector<uint32_t> pixels(count);
    for (uint32_t& pixel : pixels) pixel = random();
    return pixels;
  };
  // A fill with an outline and a few text-like pixels in it, rows of 1,000.
  std::vector<uint32_t> grid(100'000, 0x1C1A1006u);
  for (size_t i = 0; i < grid.size(); i += 1000) grid[i] = grid[i + 1] = 0xBEBEBEBEu;
  for (size_t i = 40'017; i < 40'060; ++i) grid[i] = static_cast<uint32_t>(i * 2654435761u);
  std::vector<uint32_t> runsOfTwo(1000);
  for (size_t i = 0; i < runsOfTwo.size(); ++i) runsOfTwo[i] = static_cast<uint32_t>(i / 2);
  // Runs that end at and just around the blocks compared at once.
  std::vector<uint32_t> edges;
  for (const int length : {1, 3, 15, 16, 17, 31, 32, 33, 2}) edges.insert(edges.end(), length, 0xFF000000u + length);
  const struct {
    std::string what;
    std::vector<uint32_t> pixels;
    size_t mostWords;
  } cases[] = {
      {"nothing", {}, 0},
      {"one pixel", {0x80FFFFFFu}, 2},
      {"all transparent", std::vector<uint32_t>(2'073'600, 0), 2},
      {"a grid", grid, 2'000},
      {"noise", noise(5'000), 5'001},
      {"runs of two", runsOfTwo, 1'001},
      {"runs around the blocks", edges, 30},
  };
  for (const auto& c : cases) {
    PictureRuns runs;
    runs.words.assign(50, 7);  // left from an earlier picture
    MakePictureRuns(c.pixels.data(), c.pixels.size(), runs);
    EXPECT_EQ(runs.pixels, c.pixels.size()) << c.what;
    EXPECT_LE(runs.words.size(), c.mostWords) << c.what;
    std::vector<uint32_t> back(c.pixels.size(), 0x12345678u);
    ExpandPictureRuns(runs, back.data());
    EXPECT_EQ(back, c.pixels) << c.what;
  }
}

TEST(PictureRuns, TheCutThatKeepsRunsCutsAsThePlainOneAndKeepsThePicture) {
  constexpr int kWidth = 97, kHeight = 31;
  std::mt19937 random(11);
  std::vector<uint32_t> picture(kWidth * kHeight, 0x1C1A1006u);
  for (int i = 0; i < 300; ++i) picture[random() % picture.size()] = random() | (random() % 2 ? 0x80000000u : 0);
  std::vector<uint32_t> plain(picture.size(), 0), keeping(picture.size(), 0);
  std::vector<xcb_rectangle_t> plainShape, keepingShape;
  MakeOpaquePicture(picture.data(), plain.data(), kWidth, kHeight, plainShape);
  PictureRuns runs;
  runs.words.assign(50, 7);  // left from an earlier picture
  MakeOpaquePictureKeepingRuns(picture.data(), keeping.data(), kWidth, kHeight, keepingShape, runs);
  EXPECT_EQ(keeping, plain);
  ASSERT_EQ(keepingShape.size(), plainShape.size());
  for (size_t i = 0; i < plainShape.size(); ++i) {
    EXPECT_EQ(keepingShape[i].x, plainShape[i].x);
    EXPECT_EQ(keepingShape[i].y, plainShape[i].y);
    EXPECT_EQ(keepingShape[i].width, plainShape[i].width);
    EXPECT_EQ(keepingShape[i].height, plainShape[i].height);
  }
  ASSERT_EQ(runs.pixels, picture.size());
  std::vector<uint32_t> back(picture.size(), 0);
  ExpandPictureRuns(runs, back.data());
  EXPECT_EQ(back, picture);
}

}  // namespace
}  // namespace virelo
