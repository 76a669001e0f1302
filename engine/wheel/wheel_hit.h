#pragma once

namespace virelo {

// The segment of the current wheel at a point of the wheel window, or -1 in the hole or outside.
int HitSegment(int x, int y);
// 0 for the left paging arrow, 1 for the right one, -1 elsewhere or with fewer than two wheels.
int HitArrow(int x, int y);

}  // namespace virelo
