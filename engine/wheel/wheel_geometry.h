#pragma once

#include "engine/platform/canvas.h"

namespace virelo {

// The wheel window's picture and the fixed places in it, shared by the drawing and the hit tests.
inline constexpr int kWheelWidth = 588;
inline constexpr int kWheelHeight = 460;
inline constexpr PointF kWheelCentre{294, 230};
inline constexpr RectF kRingBox{70, 6, 448, 448};
inline constexpr float kRingRadius = 224;
inline constexpr RectF kHoleBox{248, 184, 92, 92};
inline constexpr float kHoleRadius = 46;
inline constexpr float kAnchorRadius = 145;
inline constexpr RectF kPageIndicatorBox{248, 210, 92, 22};
inline constexpr RectF kWheelNameBox{248, 232, 92, 18};
inline constexpr float kIconSize = 42;

// Degrees swept by each of n segments.
float SegmentSweep(int n);
// Segment 0 starts at twelve o'clock and the others follow it clockwise.
float SegmentStartAngle(int i, int n);
// The point on segment i's bisector that its icon and label are centred on.
PointF SegmentAnchor(int i, int n);
// Arrow 0 is the left one, arrow 1 the right one.
RectF ArrowBox(int arrow);

}  // namespace virelo
