#pragma once

#include <cstdint>
#include <span>

#include "engine/platform/canvas.h"
#include "engine/platform/screen.h"

namespace virelo {

inline constexpr int kBadgeHeight = 18;

// The badge of element number holds its decimal digits.
int BadgeWidth(int number);

// The labels of elements (screen rectangles, numbered from 1 in order) on a canvas that covers
// area, each badge where PlaceBadges puts it; segmentColor is 0x00BBGGRR as the settings keep it.
void RenderElementLabels(Canvas& canvas, std::span<const ScreenRect> elements, const ScreenRect& area,
                         uint32_t segmentColor);

}  // namespace virelo
