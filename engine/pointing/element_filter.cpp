/*
 * Reduces reported controls to the screen rectangles that get labels. SelectElements feeds the
 * candidates in order to OfferElement, which checks kind, size, position and likeness to the
 * rectangles already accepted. The accepted list is both the result and the memory for later
 * checks, so of two near duplicates the earlier one stays.
 */
#include "engine/pointing/element_filter.h"

#include <algorithm>
#include <cstdint>

namespace virelo {

namespace {

bool Intersects(const ScreenRect& a, const ScreenRect& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

double Area(const ScreenRect& rect) {
  return static_cast<double>(rect.right - rect.left) * static_cast<double>(rect.bottom - rect.top);
}

// The size limits keep an accepted rectangle within int range of the area; anything else is
// rejected before it is narrowed.
bool FitsLimits(const ReportedRect& rect, const ScreenRect& area, const ElementLimits& limits) {
  const int64_t width = rect.right - rect.left;
  const int64_t height = rect.bottom - rect.top;
  if (width < kMinElementSize || height < kMinElementSize || width > limits.maxWidth || height > limits.maxHeight) {
    return false;
  }
  // A partial overlap with the area is enough; touching its edge is not.
  return std::max<int64_t>(rect.left, area.left) < std::min<int64_t>(rect.right, area.right) &&
         std::max<int64_t>(rect.top, area.top) < std::min<int64_t>(rect.bottom, area.bottom);
}

}  // namespace

ElementLimits ElementLimitsFor(bool pageMode) { return pageMode ? ElementLimits{1400, 1000} : ElementLimits{900, 700}; }

// Both ratios must hold: the overlap covers most of the smaller rectangle, and the two areas are
// similar. A 96 x 18 box inside a 100 x 20 one gives 1.0 and 0.86, a duplicate; a 40 x 20 button
// inside it gives 1.0 and 0.4, so both stay.
bool IsNearDuplicate(const ScreenRect& rect, std::span<const ScreenRect> accepted) {
  const double a = Area(rect);
  for (const ScreenRect& other : accepted) {
    if (!Intersects(rect, other)) continue;
    const ScreenRect overlap{std::max(rect.left, other.left), std::max(rect.top, other.top),
                             std::min(rect.right, other.right), std::min(rect.bottom, other.bottom)};
    const double b = Area(other);
    const double smaller = std::min(a, b);
    if (smaller > 0 && Area(overlap) / smaller > 0.85 && smaller / std::max(a, b) > 0.55) return true;
  }
  return false;
}

void OfferElement(const AccessibleControl& control, const ScreenRect& area, const ElementLimits& limits,
                  std::vector<ScreenRect>& accepted) {
  if (accepted.size() >= kMaxElements || !IsLabelCandidate(control)) return;
  if (!FitsLimits(control.rect, area, limits)) return;
  // When a separate shown rectangle exists it becomes the label's rectangle, and it has to pass
  // the limits as well, before the casts to int below.
  const ReportedRect& shown = control.shown.value_or(control.rect);
  if (control.shown && !FitsLimits(shown, area, limits)) return;
  const ScreenRect rect{static_cast<int>(shown.left), static_cast<int>(shown.top), static_cast<int>(shown.right),
                        static_cast<int>(shown.bottom)};
  if (!IsNearDuplicate(rect, accepted)) accepted.push_back(rect);
}

std::vector<ScreenRect> SelectElements(std::span<const AccessibleControl> candidates, const ScreenRect& area,
                                       bool pageMode) {
  const ElementLimits limits = ElementLimitsFor(pageMode);
  std::vector<ScreenRect> accepted;
  for (const AccessibleControl& control : candidates) {
    // Ends the walk once the list is full; OfferElement makes the same check for callers that
    // offer controls one at a time.
    if (accepted.size() >= kMaxElements) break;
    OfferElement(control, area, limits, accepted);
  }
  return accepted;
}

}  // namespace virelo
