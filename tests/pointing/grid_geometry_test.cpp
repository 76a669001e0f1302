/*
 * Checks the grid arithmetic as pure functions, with no window or display: a rectangle, a level
 * and a cell number go in, and a cell rectangle or nothing comes out. Cells count from 1, row by
 * row, with four per side at level 1 and two at level 2. A cell can itself be the area for the
 * next level, which is how the first test narrows cell 7.
 */
#include "engine/pointing/grid_geometry.h"

#include <gtest/gtest.h>

namespace virelo {
namespace {

// The assertion returns from this helper alone, so an empty result fails here before it is
// dereferenced.
void ExpectRect(const std::optional<ScreenRect>& rect, int left, int top, int right, int bottom) {
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->left, left);
  EXPECT_EQ(rect->top, top);
  EXPECT_EQ(rect->right, right);
  EXPECT_EQ(rect->bottom, bottom);
}

TEST(GridGeometry, AFullHdMonitorAndItsCellSeven) {
  const ScreenRect monitor{0, 0, 1920, 1080};
  EXPECT_EQ(GridCellsPerSide(1), 4);
  ExpectRect(GridCell(monitor, 1, 1), 0, 0, 480, 270);
  EXPECT_FLOAT_EQ(GridNumberPixels(480, 270), 64);  // 0.3 * 270 = 81, capped
  const std::optional<ScreenRect> seven = GridCell(monitor, 1, 7);
  ExpectRect(seven, 960, 270, 1440, 540);
  const ScreenPoint centre = RectCentre(*seven);
  EXPECT_EQ(centre.x, 1200);
  EXPECT_EQ(centre.y, 405);
  EXPECT_EQ(GridCellsPerSide(2), 2);
  ExpectRect(GridCell(*seven, 2, 4), 1200, 405, 1440, 540);
  EXPECT_FLOAT_EQ(GridNumberPixels(240, 135), 40.5f);
  // 0.3 * 20 = 6 is raised to the minimum of 12.
  EXPECT_FLOAT_EQ(GridNumberPixels(20, 30), 12);
}

TEST(GridGeometry, NumbersOutsideTheGridAreNoCells) {
  const ScreenRect monitor{0, 0, 1920, 1080};
  for (const int n : {0, -1, 17, 100}) EXPECT_FALSE(GridCell(monitor, 1, n)) << n;
  for (const int n : {0, 5, 16}) EXPECT_FALSE(GridCell(monitor, 2, n)) << n;
  // Levels past 2 keep the two by two split, so 4 is still a cell.
  EXPECT_TRUE(GridCell(monitor, 7, 4));
}

TEST(GridGeometry, NegativeCoordinatesTruncateTowardZero) {
  EXPECT_EQ(RectCentre({-1919, 0, 0, 1080}).x, -959);
  EXPECT_EQ(RectCentre({-1919, -5, 0, 0}).y, -2);
  // W * column / c truncates toward zero too: -1919 + 1919 / 4 = -1440.
  ExpectRect(GridCell({-1919, -1080, 0, 0}, 1, 2), -1440, -1080, -960, -810);
}

TEST(GridGeometry, CellsShareBordersAndDifferByAtMostOnePixel) {
  // A width of 1921 splits at 480, 960 and 1440 into 480, 480, 480 and 481; the one-pixel area
  // leaves some cells empty.
  for (const ScreenRect area : {ScreenRect{0, 0, 1921, 1079}, ScreenRect{-7, 3, 6, 10}, ScreenRect{5, 5, 6, 6}}) {
    for (const int level : {1, 2}) {
      const int cells = GridCellsPerSide(level);
      int smallest = 1 << 30, largest = 0;
      for (int n = 1; n <= cells * cells; ++n) {
        const ScreenRect cell = *GridCell(area, level, n);
        if (n % cells != 0) {
          EXPECT_EQ(GridCell(area, level, n + 1)->left, cell.right);
        }
        if (n + cells <= cells * cells) {
          EXPECT_EQ(GridCell(area, level, n + cells)->top, cell.bottom);
        }
        smallest = std::min(smallest, cell.right - cell.left);
        largest = std::max(largest, cell.right - cell.left);
      }
      EXPECT_LE(largest - smallest, 1);
      EXPECT_EQ(GridCell(area, level, cells * cells)->right, area.right);
      EXPECT_EQ(GridCell(area, level, cells * cells)->bottom, area.bottom);
    }
  }
}

}  // namespace
}  // namespace virelo
