/*
 * Rectangle tests and clipping with which the tree walk and the search for visible children decide
 * what lies in view.
 */
#pragma once

#include <algorithm>

#include "engine/platform/accessibility.h"

namespace virelo {

inline bool HasArea(const ReportedRect& rect) { return rect.right > rect.left && rect.bottom > rect.top; }

inline bool Overlaps(const ReportedRect& a, const ReportedRect& b) {
  // Strict comparisons: rectangles that only share an edge (one ending at 10, the other starting
  // there) do not overlap.
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// Empty (no area) when they do not overlap.
inline ReportedRect Intersection(const ReportedRect& a, const ReportedRect& b) {
  // Without overlap the sides may come out inverted, so check HasArea before using a width or
  // height.
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

inline ReportedRect ReportedOf(const ScreenRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

}  // namespace virelo
