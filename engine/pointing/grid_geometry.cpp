/*
 * Plain arithmetic on rectangles with no state of its own. A grid is narrowed by passing the
 * rectangle GridCell returned back in with the next level.
 */
#include "engine/pointing/grid_geometry.h"

#include <algorithm>
#include <cstdint>

namespace virelo {

int GridCellsPerSide(int level) { return level == 1 ? 4 : 2; }

std::optional<ScreenRect> GridCell(const ScreenRect& rect, int level, int n) {
  const int cells = GridCellsPerSide(level);
  if (n < 1 || n > cells * cells) return std::nullopt;
  const int row = (n - 1) / cells, column = (n - 1) % cells;
  // 64-bit products: a rectangle may span the whole 32-bit range.
  const int64_t width = int64_t{rect.right} - rect.left, height = int64_t{rect.bottom} - rect.top;
  // Both edges come from one formula, so a cell's right edge is its neighbour's left and the last
  // cell ends exactly at rect.right: a width of 10 in 4 cells has edges 0, 2, 5, 7, 10.
  return ScreenRect{static_cast<int>(rect.left + width * column / cells),
                    static_cast<int>(rect.top + height * row / cells),
                    static_cast<int>(rect.left + width * (column + 1) / cells),
                    static_cast<int>(rect.top + height * (row + 1) / cells)};
}

ScreenPoint RectCentre(const ScreenRect& rect) {
  return {static_cast<int>((int64_t{rect.left} + rect.right) / 2),
          static_cast<int>((int64_t{rect.top} + rect.bottom) / 2)};
}

float GridNumberPixels(float cellWidth, float cellHeight) {
  return std::clamp(std::min(cellWidth, cellHeight) * 0.3f, 12.0f, 64.0f);
}

}  // namespace virelo
