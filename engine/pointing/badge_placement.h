#pragma once

#include <span>
#include <vector>

#include "engine/platform/canvas.h"
#include "engine/platform/screen.h"

namespace virelo {

inline constexpr float kBadgeFontSize = 13;
// The smallest number the pointing aids draw (the grid's floor).
inline constexpr float kSmallestBadgeFontSize = 12;

struct BadgePlace {
  RectF box;  // area coordinates
  float fontSize = kBadgeFontSize;
};

// Where the badge of each element (numbered from 1 in order) goes on an area: the first of a few
// places at its element (its corners inside, left of it, above it, right of it, below it) that
// lies in the area and meets no badge placed before. Places wholly inside the element come
// first, at the full size and then at the smallest; then the others, likewise. With no free place
// at all, inside the top-left corner at the smallest size.
std::vector<BadgePlace> PlaceBadges(std::span<const ScreenRect> elements, const ScreenRect& area);

}  // namespace virelo
