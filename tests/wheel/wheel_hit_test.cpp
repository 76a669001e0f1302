#include "engine/wheel/wheel_hit.h"

#include <gtest/gtest.h>

#include "engine/core/engine_state.h"

namespace virelo {
namespace {

void UseWheels(int wheels, int functions) {
  Engine().wheels.assign(static_cast<size_t>(wheels), Wheel{u"", std::vector<Action>(static_cast<size_t>(functions))});
  Engine().wheelView.currentWheel = 0;
}

TEST(HitSegment, RingLimitsAndAngles) {
  const struct {
    int functions, x, y, segment;
  } cases[] = {
      {8, 294, 230, -1},       // the centre
      {8, 294, 184, 0},        // radius 46 straight up belongs to the ring
      {8, 294, 185, -1},       // radius 45, in the hole
      {8, 294, 4, 0},          // radius 226
      {8, 294, 3, -1},         // radius 227
      {4, 394, 230, 1},        // straight right: 90 degrees from twelve o'clock
      {4, 294, 330, 2},        // straight down
      {4, 194, 230, 3},        // straight left
      {4, 293, 130, 3},        // just left of twelve o'clock wraps to the last segment
      {1, 200, 200, 0},        // one function: the whole ring
      {3, 294 + 87, 230 + 51, 1},  // 120.4 degrees
      {3, 294 + 87, 230 + 49, 0},  // 119.4 degrees
      {24, 294 + 1, 100, 0},
      {0, 294, 100, -1},
  };
  for (const auto& c : cases) {
    UseWheels(1, c.functions);
    EXPECT_EQ(HitSegment(c.x, c.y), c.segment) << c.functions << " functions at " << c.x << "," << c.y;
  }
}

TEST(HitSegment, APointOnABorderBelongsToTheSegmentThatBeginsThere) {
  UseWheels(4, 4);
  EXPECT_EQ(HitSegment(394, 230), 1);
  EXPECT_EQ(HitSegment(294, 330), 2);
  Engine().wheelView.currentWheel = 7;
  EXPECT_EQ(HitSegment(394, 230), -1);
}

TEST(HitArrow, BoxesOnlyWithTwoOrMoreWheels) {
  const struct {
    int x, y, arrow;
  } cases[] = {
      {10, 186, 0}, {53, 273, 0}, {54, 200, -1}, {30, 274, -1}, {9, 200, -1},
      {534, 186, 1}, {577, 273, 1}, {578, 200, -1}, {560, 185, -1}, {294, 230, -1},
  };
  UseWheels(2, 3);
  for (const auto& c : cases) EXPECT_EQ(HitArrow(c.x, c.y), c.arrow) << c.x << "," << c.y;
  UseWheels(1, 3);
  EXPECT_EQ(HitArrow(10, 186), -1);
  EXPECT_EQ(HitArrow(534, 186), -1);
}

}  // namespace
}  // namespace virelo
