#pragma once

#include <cstdint>

#include "engine/platform/canvas.h"

namespace virelo {

// The numbered grid in the click-through overlay window, on the GUI thread.
// A new grid over the monitor under the pointer; the pointer goes to its centre.
void ShowGrid();
void HideGrid();
// Narrows a shown grid to cell n and moves the pointer to the cell's centre; nothing while
// element labels are shown or for a number that is not a cell.
void NarrowGrid(int n);
// Draws the grid for gridRect and shows it in the overlay window over exactly that area. A
// grid's picture is kept (it depends only on its size, level and colour) and shown again as it is.
void DrawGrid();
// Draws the first grid of the monitor under the pointer in advance, so that it shows at once.
void PrepareGrid();
// The grid picture of one level for a width x height area.
void RenderGrid(Canvas& canvas, int width, int height, int level, uint32_t segmentColor);

}  // namespace virelo
