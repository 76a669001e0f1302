/*
 * Draws numbered labels for rectangles given on the command line, then prints where each badge
 * went. InspectLabels parses every argument before it writes anything. The picture and the printed
 * lines come from two separate calls, which must get the same elements and area for the text to
 * match the picture.
 */
#include "tools/inspect/labels_view.h"

#include <charconv>
#include <cstdio>
#include <string_view>
#include <vector>

#include "engine/config/settings.h"
#include "engine/pointing/badge_placement.h"
#include "engine/pointing/label_drawing.h"
#include "tools/inspect/picture_output.h"

namespace virelo::inspect {

namespace {

bool ParseInt(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseRect(std::string_view text, ScreenRect& rect) {
  // The first three numbers end at a comma, the fourth at the end of the text. "10,20,30" fails
  // for want of a third comma, and "1,2,3,4,5" because the last part is then "4,5".
  int* const parts[] = {&rect.left, &rect.top, &rect.right, &rect.bottom};
  for (int i = 0; i < 4; ++i) {
    const size_t comma = i < 3 ? text.find(',') : text.size();
    if (comma == std::string_view::npos || !ParseInt(text.substr(0, comma), *parts[i])) return false;
    text.remove_prefix(i < 3 ? comma + 1 : comma);
  }
  return rect.right >= rect.left && rect.bottom >= rect.top;
}

}  // namespace

std::optional<int> InspectLabels(int count, char** arguments) {
  int width = 0, height = 0;
  if (count < 3 || !ParseInt(arguments[1], width) || !ParseInt(arguments[2], height) || width < 1 || height < 1) {
    return std::nullopt;
  }
  std::vector<ScreenRect> elements;
  for (int i = 3; i < count; ++i) {
    ScreenRect rect;
    if (!ParseRect(arguments[i], rect)) return std::nullopt;
    elements.push_back(rect);
  }
  const int written = WritePicture(arguments[0], width, height, [&](Canvas& canvas) {
    RenderElementLabels(canvas, elements, {0, 0, width, height}, EngineSettings{}.segmentColor);
  });
  // The code of a failed picture is passed on before any badge line is printed.
  if (written != 0) return written;
  // Where each badge went, so that a dense layout can be checked without reading the picture.
  int number = 0;
  for (const BadgePlace& badge : PlaceBadges(elements, {0, 0, width, height})) {
    std::printf("%d %d %d %d %d\n", ++number, static_cast<int>(badge.box.x), static_cast<int>(badge.box.y),
                static_cast<int>(badge.box.x + badge.box.width), static_cast<int>(badge.box.y + badge.box.height));
  }
  return 0;
}

}  // namespace virelo::inspect
