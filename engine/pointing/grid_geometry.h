#pragma once

#include <optional>

#include "engine/platform/screen.h"

namespace virelo {

// Cells per side: 4 on the first grid of a monitor (level 1), 2 on every narrower one.
int GridCellsPerSide(int level);
// Cell n (1-based, row by row from the top left) of the grid over rect, or none when n is not a
// cell of that level. Neighbouring cells share their border; their sizes differ by at most 1 px.
std::optional<ScreenRect> GridCell(const ScreenRect& rect, int level, int n);
// The middle of rect, each coordinate truncated toward zero.
ScreenPoint RectCentre(const ScreenRect& rect);
// The size of the cell numbers for cells of width x height: 0.3 of the shorter side, 12 to 64.
float GridNumberPixels(float cellWidth, float cellHeight);

}  // namespace virelo
