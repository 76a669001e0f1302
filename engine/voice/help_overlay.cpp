/*
 * Showing help copies the current help lines into a list kept here, gives the overlay window a
 * draw function and then sets engine.helpVisible. The draw function reads that list back, lays it
 * out for the size it is handed and paints the title, the lines and, if some were cut, their
 * number. Hiding does nothing unless the flag is set.
 */
#include "engine/voice/help_overlay.h"

#include <string>
#include <vector>

#include "engine/config/text.h"
#include "engine/core/engine_state.h"
#include "engine/platform/screen.h"
#include "engine/platform/windows.h"
#include "engine/pointing/element_labels.h"
#include "engine/pointing/overlay_picture.h"
#include "engine/pointing/screen_grid.h"
#include "engine/voice/help_lines.h"

namespace virelo {

namespace {

constexpr Argb kBackdrop = 0xF0141418;
constexpr Argb kTitleColor = 0xFFFFFFFF;
constexpr Argb kHeadingColor = 0xFF8FD3FF;
constexpr Argb kLineColor = 0xFFE8E8E8;
constexpr char16_t kTitle[] = u"Co możesz powiedzieć — „zamknij pomoc” albo inne polecenie zamyka tę listę";

// What the picture shows; kept for the draw function, which takes no state of its own.
std::vector<HelpLine>& ShownLines() {
  // Allocated once and never freed, so no destructor runs at exit and a late draw still finds a
  // live list.
  static auto* lines = new std::vector<HelpLine>;
  return *lines;
}

void DrawHelp(Canvas& canvas, int width, int height) {
  const std::vector<HelpLine>& lines = ShownLines();
  const HelpLayout layout = LayOutHelp(static_cast<int>(lines.size()), width, height);
  canvas.Clear();
  canvas.FillRectangle({0, 0, static_cast<float>(width), static_cast<float>(height)}, kBackdrop);
  const float margin = static_cast<float>(layout.margin);
  canvas.DrawText(kTitle, Font{"Segoe UI", layout.fontPixels * 1.2f, true},
                  {margin, margin, width - 2 * margin, static_cast<float>(layout.titleHeight)}, kTitleColor);
  // Slots run down a column before moving right: with 10 rows, slot 23 lands in column 2, row 3,
  // both counted from 0. The integer division must come before the multiplication by columnWidth.
  // Taking 8 off the width keeps neighbouring columns apart.
  const auto place = [&](int slot) {
    return RectF{margin + static_cast<float>(slot / layout.rows * layout.columnWidth),
                 margin + static_cast<float>(layout.titleHeight + slot % layout.rows * layout.lineHeight),
                 static_cast<float>(layout.columnWidth - 8), static_cast<float>(layout.lineHeight)};
  };
  for (int i = 0; i < layout.shownLines; ++i) {
    const HelpLine& line = lines[i];
    canvas.DrawText(line.text, Font{"Segoe UI", layout.fontPixels, line.heading}, place(i),
                    line.heading ? kHeadingColor : kLineColor);
  }
  // The count takes the slot right after the last shown line: of 120 lines with 99 shown, it says
  // 21.
  if (layout.shownLines < static_cast<int>(lines.size())) {
    const std::u16string more =
        u"… i jeszcze " + FromUtf8(std::to_string(lines.size() - layout.shownLines)) + u" fraz (lista na stronie głosu)";
    canvas.DrawText(more, Font{"Segoe UI", layout.fontPixels, true}, place(layout.shownLines), kHeadingColor);
  }
}

}  // namespace

void ShowHelp() {
  EngineState& engine = Engine();
  if (engine.gridVisible) HideGrid();
  HideElementLabels();
  // Filled before the picture is shown, because DrawHelp reads it.
  ShownLines() = HelpLines();
  ShowOverlayPicture(MonitorRectAt(PointerPosition().value_or(ScreenPoint{})), DrawHelp);
  engine.helpVisible = true;
}

void HideHelp() {
  EngineState& engine = Engine();
  // Without this check, a call while help is not up would hide whatever else the overlay window
  // shows.
  if (!engine.helpVisible) return;
  HideEngineWindow(EngineWindow::Overlay);
  engine.helpVisible = false;
}

}  // namespace virelo
