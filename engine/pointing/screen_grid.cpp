/*
 * Keeps the grid's rectangle, level and visibility in the engine state and draws from there.
 * ShowGrid starts at level 1 over a whole monitor, and NarrowGrid replaces the rectangle with one
 * of its cells and draws again. Both change the state before DrawGrid, which reads it, and then
 * centre the pointer.
 */
#include "engine/pointing/screen_grid.h"

#include <limits>
#include <string>

#include "engine/config/text.h"
#include "engine/core/engine_state.h"
#include "engine/core/overlay_colors.h"
#include "engine/platform/desktop_snapshot.h"
#include "engine/platform/windows.h"
#include "engine/pointing/grid_geometry.h"
#include "engine/pointing/overlay_picture.h"

namespace virelo {

void RenderGrid(Canvas& canvas, int width, int height, int level, uint32_t segmentColor) {
  canvas.Clear();
  const int cells = GridCellsPerSide(level);
  const float cellWidth = static_cast<float>(width) / cells, cellHeight = static_cast<float>(height) / cells;
  const Font font{"Segoe UI", GridNumberPixels(cellWidth, cellHeight), true};
  for (int row = 0; row < cells; ++row) {
    for (int column = 0; column < cells; ++column) {
      const RectF cell{column * cellWidth, row * cellHeight, cellWidth, cellHeight};
      canvas.FillRectangle(cell, FromBgr(segmentColor, 28));
      canvas.DrawRectangle(cell, White(190), 2);
      const std::u16string number = FromUtf8(std::to_string(row * cells + column + 1));
      // A dark copy 2 px down and right, drawn first, keeps the white number readable on a light
      // background.
      canvas.DrawText(number, font, {cell.x + 2, cell.y + 2, cell.width, cell.height}, Black(130));
      canvas.DrawText(number, font, cell, White(235));
    }
  }
}

namespace {

// A grid's picture depends on its size, its cells per side and the colour alone.
std::string GridKey(int level, uint32_t segmentColor) {
  // Cells per side stand in for the level, so all levels from 2 up share one picture for the same
  // size and colour.
  return "grid " + std::to_string(GridCellsPerSide(level)) + " " + std::to_string(segmentColor);
}

}  // namespace

void DrawGrid() {
  const EngineState& engine = Engine();
  ShowOverlayPicture(engine.gridRect, GridKey(engine.gridLevel, engine.settings.segmentColor),
                     [](Canvas& canvas, int width, int height) {
                       // The drawing function is a plain function pointer and can capture nothing,
                       // so it reads the engine state again.
                       const EngineState& engine = Engine();
                       RenderGrid(canvas, width, height, engine.gridLevel, engine.settings.segmentColor);
                     });
}

void PrepareGrid() {
  const uint32_t color = Engine().settings.segmentColor;
  // The key must equal the one DrawGrid builds at level 1, or ShowGrid would draw the picture
  // anew. Without a pointer position the monitor at 0, 0 is taken.
  PrepareOverlayPicture(MonitorRectAt(PointerPosition().value_or(ScreenPoint{})), GridKey(1, color),
                        [](Canvas& canvas, int width, int height) {
                          RenderGrid(canvas, width, height, 1, Engine().settings.segmentColor);
                        });
}

void ShowGrid() {
  EngineState& engine = Engine();
  if (engine.labelsVisible) {
    HideEngineWindow(EngineWindow::Overlay);
    // NarrowGrid ignores numbers while this flag is set.
    engine.labelsVisible = false;
  }
  // The pointer and the monitors in one question to the display.
  engine.gridRect = ReadDesktop().pointerMonitor;
  engine.gridLevel = 1;
  DrawGrid();
  engine.gridVisible = true;
  MovePointerTo(RectCentre(engine.gridRect));
}

void HideGrid() {
  HideEngineWindow(EngineWindow::Overlay);
  Engine().gridVisible = false;
}

void NarrowGrid(int n) {
  EngineState& engine = Engine();
  if (engine.labelsVisible || !engine.gridVisible) return;
  const std::optional<ScreenRect> cell = GridCell(engine.gridRect, engine.gridLevel, n);
  if (!cell) return;
  // Cell 6 of a 1920 x 1080 grid at level 1 is row 1, column 1: 480, 270 to 960, 540.
  engine.gridRect = *cell;
  // Stopping at the largest int avoids overflow and changes nothing, as every level above 1 has 2
  // cells per side.
  if (engine.gridLevel < std::numeric_limits<int>::max()) ++engine.gridLevel;
  DrawGrid();
  MovePointerTo(RectCentre(engine.gridRect));
}

}  // namespace virelo
