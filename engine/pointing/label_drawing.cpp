/*
 * Draws a tinted frame and a numbered badge for each element. PlaceBadges sees the whole list
 * first; one pass then draws in list order, so later labels lie over earlier ones where they
 * overlap.
 */
#include "engine/pointing/label_drawing.h"

#include <string>
#include <vector>

#include "engine/core/overlay_colors.h"
#include "engine/pointing/badge_placement.h"

namespace virelo {

namespace {

int DigitCount(int number) {
  int digits = 1;
  while (number >= 10) {
    number /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace

// 9 for each digit plus 14: number 7 gives 23, 10 gives 32.
int BadgeWidth(int number) { return 9 * DigitCount(number) + 14; }

void RenderElementLabels(Canvas& canvas, std::span<const ScreenRect> elements, const ScreenRect& area,
                         uint32_t segmentColor) {
  canvas.Clear();
  const std::vector<BadgePlace> badges = PlaceBadges(elements, area);
  int number = 0;
  for (const ScreenRect& element : elements) {
    // Read before the increment: entry 0 carries number 1.
    const BadgePlace& badge = badges[number];
    ++number;
    // The canvas starts at area's corner: with area.left 1920, an element at 2000 is drawn at x
    // 80.
    const RectF box{static_cast<float>(element.left - area.left), static_cast<float>(element.top - area.top),
                    static_cast<float>(element.right - element.left), static_cast<float>(element.bottom - element.top)};
    canvas.FillRectangle(box, FromBgr(segmentColor, 22));
    canvas.DrawRectangle(box, FromBgr(segmentColor, 215), 2);
    canvas.FillRectangle(badge.box, FromBgr(segmentColor, 235));
    const std::string digits = std::to_string(number);
    canvas.DrawText(std::u16string(digits.begin(), digits.end()), Font{"Segoe UI", badge.fontSize, true}, badge.box,
                    White(255));
  }
}

}  // namespace virelo
