#include "engine/pointing/label_drawing.h"

#include <string>

#include "engine/core/overlay_colors.h"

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

int BadgeWidth(int number) { return 9 * DigitCount(number) + 14; }

void RenderElementLabels(Canvas& canvas, std::span<const ScreenRect> elements, const ScreenRect& area,
                         uint32_t segmentColor) {
  canvas.Clear();
  const Font font{"Segoe UI", 13, true};
  int number = 0;
  for (const ScreenRect& element : elements) {
    ++number;
    const RectF box{static_cast<float>(element.left - area.left), static_cast<float>(element.top - area.top),
                    static_cast<float>(element.right - element.left), static_cast<float>(element.bottom - element.top)};
    canvas.FillRectangle(box, FromBgr(segmentColor, 22));
    canvas.DrawRectangle(box, FromBgr(segmentColor, 215), 2);
    const RectF badge{box.x, box.y, static_cast<float>(BadgeWidth(number)), kBadgeHeight};
    canvas.FillRectangle(badge, FromBgr(segmentColor, 235));
    const std::string digits = std::to_string(number);
    canvas.DrawText(std::u16string(digits.begin(), digits.end()), font, badge, White(255));
  }
}

}  // namespace virelo
