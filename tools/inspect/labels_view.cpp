#include "tools/inspect/labels_view.h"

#include <charconv>
#include <cstdio>
#include <string_view>
#include <vector>

#include "engine/config/settings.h"
#include "engine/config/text.h"
#include "engine/platform/image_file.h"
#include "engine/pointing/label_drawing.h"

namespace virelo::inspect {

namespace {

// A picture this large would not fit in memory sensibly; no monitor is that big.
constexpr int kMaxSide = 16384;

bool ParseInt(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseRect(std::string_view text, ScreenRect& rect) {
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
  if (count < 3 || !ParseInt(arguments[1], width) || !ParseInt(arguments[2], height)) return std::nullopt;
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    std::printf("the area must be 1 to %d pixels each way\n", kMaxSide);
    return 1;
  }
  std::vector<ScreenRect> elements;
  for (int i = 3; i < count; ++i) {
    ScreenRect rect;
    if (!ParseRect(arguments[i], rect)) return std::nullopt;
    elements.push_back(rect);
  }
  Image picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<size_t>(width) * height);
  RenderElementLabels(*CreatePixelCanvas(picture.pixels.data(), width, height, width * 4), elements,
                      {0, 0, width, height}, EngineSettings{}.segmentColor);
  if (!WritePngFile(FromUtf8(arguments[0]), picture)) {
    std::puts("unwritable");
    return 2;
  }
  return 0;
}

}  // namespace virelo::inspect
