/*
 * Divides the circle into n equal segments, n being at least 1; angle 0 points right and angles
 * grow clockwise, since y grows downwards.
 */
#include "engine/wheel/wheel_geometry.h"

#include <cmath>
#include <numbers>

namespace virelo {

float SegmentSweep(int n) { return 360.0f / static_cast<float>(n); }

float SegmentStartAngle(int i, int n) { return static_cast<float>(i) * SegmentSweep(n) - 90.0f; }

PointF SegmentAnchor(int i, int n) {
  const float sweep = SegmentSweep(n);
  // Segment 1 of 4 has its bisector at 90 - 90 + 45 = 45 degrees, down and to the right.
  const double degrees = static_cast<double>(static_cast<float>(i) * sweep) - 90.0 + sweep / 2.0;
  const double radians = degrees * std::numbers::pi / 180.0;
  return {kWheelCentre.x + kAnchorRadius * static_cast<float>(std::cos(radians)),
          kWheelCentre.y + kAnchorRadius * static_cast<float>(std::sin(radians))};
}

RectF ArrowBox(int arrow) { return {arrow == 0 ? 10.0f : 534.0f, 186, 44, 88}; }

}  // namespace virelo
