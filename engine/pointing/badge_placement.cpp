/*
 * Chooses one badge rectangle per numbered element, greedily and in element order. Each element is
 * shifted into area coordinates, its badge is sized from its number, and spots around it are
 * tested against the area's bounds and the badges already placed. A placed badge is not moved
 * again, so the order of the elements affects the result.
 */
#include "engine/pointing/badge_placement.h"

#include <array>
#include <cmath>
#include <optional>

#include "engine/pointing/label_drawing.h"

namespace virelo {

namespace {

// The comparisons are strict, so badges that only share an edge do not meet and may sit side by
// side.
bool Intersect(const RectF& a, const RectF& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool Inside(const RectF& box, float width, float height) {
  return box.x >= 0 && box.y >= 0 && box.x + box.width <= width && box.y + box.height <= height;
}

// The places to try for a badge of width x height at element, in order of preference.
std::array<RectF, 8> Candidates(const RectF& element, float width, float height) {
  const float left = element.x, top = element.y;
  const float right = element.x + element.width, bottom = element.y + element.height;
  // For an element at (100, 100) of 50 x 20 and a badge of 20 x 16, the tries begin at (100, 100),
  // (80, 100), (100, 84) and (130, 100). A badge larger than its element sticks out of it even at
  // the corner places.
  return {{{left, top, width, height},
           {left - width, top, width, height},
           {left, top - height, width, height},
           {right - width, top, width, height},
           {left, bottom - height, width, height},
           {right - width, bottom - height, width, height},
           {right, top, width, height},
           {left, bottom, width, height}}};
}

bool Contains(const RectF& outer, const RectF& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

RectF BadgeSize(int number, float fontSize) {
  // Whole pixels, rounded down, so that a smaller badge never outgrows its slot.
  const float scale = fontSize / kBadgeFontSize;
  return {0, 0, std::floor(static_cast<float>(BadgeWidth(number)) * scale),
          std::floor(static_cast<float>(kBadgeHeight) * scale)};
}

}  // namespace

std::vector<BadgePlace> PlaceBadges(std::span<const ScreenRect> elements, const ScreenRect& area) {
  const float areaWidth = static_cast<float>(area.right - area.left);
  const float areaHeight = static_cast<float>(area.bottom - area.top);
  std::vector<BadgePlace> places;
  places.reserve(elements.size());
  const auto free = [&](const RectF& candidate) {
    if (!Inside(candidate, areaWidth, areaHeight)) return false;
    for (const BadgePlace& other : places) {
      if (Intersect(candidate, other.box)) return false;
    }
    return true;
  };
  int number = 0;
  for (const ScreenRect& element : elements) {
    ++number;
    const RectF box{static_cast<float>(element.left - area.left), static_cast<float>(element.top - area.top),
                    static_cast<float>(element.right - element.left), static_cast<float>(element.bottom - element.top)};
    // A badge inside its own element, even a smaller one, takes no room from its neighbours; one
    // beside it may.
    std::optional<BadgePlace> chosen;
    for (const bool inside : {true, false}) {
      for (const float fontSize : {kBadgeFontSize, kSmallestBadgeFontSize}) {
        const RectF size = BadgeSize(number, fontSize);
        for (const RectF& candidate : Candidates(box, size.width, size.height)) {
          // The equality splits the candidates between the two outer rounds: the first takes those
          // wholly within the element, the second the rest, so none is tested twice at one size.
          if (Contains(box, candidate) == inside && free(candidate)) {
            chosen = BadgePlace{candidate, fontSize};
            break;
          }
        }
        if (chosen) break;
      }
      if (chosen) break;
    }
    if (!chosen) {
      const RectF size = BadgeSize(number, kSmallestBadgeFontSize);
      // This place skips the free test, so it may cover another badge or leave the area. It is
      // still recorded, which keeps the result at one entry per element, in the same order.
      chosen = BadgePlace{{box.x, box.y, size.width, size.height}, kSmallestBadgeFontSize};
    }
    places.push_back(*chosen);
  }
  return places;
}

}  // namespace virelo
