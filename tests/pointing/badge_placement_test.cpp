#include "engine/pointing/badge_placement.h"

#include <gtest/gtest.h>

#include <vector>

namespace virelo {
namespace {

bool Intersect(const RectF& a, const RectF& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Touching counts: a badge beside its element names it.
bool TouchesOrInside(const RectF& badge, const ScreenRect& element) {
  return badge.x <= element.right && badge.x + badge.width >= element.left && badge.y <= element.bottom &&
         badge.y + badge.height >= element.top;
}

void ExpectReadable(const std::vector<ScreenRect>& elements, const ScreenRect& area) {
  const std::vector<BadgePlace> badges = PlaceBadges(elements, area);
  ASSERT_EQ(badges.size(), elements.size());
  for (size_t k = 0; k < badges.size(); ++k) {
    const RectF& badge = badges[k].box;
    EXPECT_TRUE(TouchesOrInside(badge, {elements[k].left - area.left, elements[k].top - area.top,
                                        elements[k].right - area.left, elements[k].bottom - area.top}))
        << k + 1;
    EXPECT_GE(badge.x, 0) << k + 1;
    EXPECT_GE(badge.y, 0) << k + 1;
    EXPECT_LE(badge.x + badge.width, area.right - area.left) << k + 1;
    EXPECT_LE(badge.y + badge.height, area.bottom - area.top) << k + 1;
    EXPECT_GE(badges[k].fontSize, kSmallestBadgeFontSize);
    for (size_t j = 0; j < k; ++j) EXPECT_FALSE(Intersect(badge, badges[j].box)) << j + 1 << " and " << k + 1;
  }
}

// A page of links 30 x 20 side by side: two-digit badges only fit at the smallest size.
TEST(BadgePlacementTest, ADenseGridOfLinksGetsBadgesThatNeverMeet) {
  std::vector<ScreenRect> links;
  for (int k = 0; k < 99; ++k) {
    const int left = 100 + k % 20 * 30, top = 50 + k / 20 * 20;
    links.push_back({left, top, left + 30, top + 20});
  }
  ExpectReadable(links, {0, 0, 1920, 1080});
}

// The calculator's keypad and its display: every badge in its own top-left corner at full size.
TEST(BadgePlacementTest, ACalculatorKeepsEveryBadgeInItsCornerAtFullSize) {
  std::vector<ScreenRect> keys{{10, 10, 350, 70}};
  for (int k = 0; k < 30; ++k) {
    const int left = 10 + k % 5 * 68, top = 80 + k / 5 * 48;
    keys.push_back({left, top, left + 64, top + 44});
  }
  ExpectReadable(keys, {0, 0, 400, 400});
  const std::vector<BadgePlace> badges = PlaceBadges(keys, {0, 0, 400, 400});
  for (size_t k = 0; k < keys.size(); ++k) {
    EXPECT_FLOAT_EQ(badges[k].box.x, static_cast<float>(keys[k].left)) << k + 1;
    EXPECT_FLOAT_EQ(badges[k].box.y, static_cast<float>(keys[k].top)) << k + 1;
    EXPECT_FLOAT_EQ(badges[k].fontSize, kBadgeFontSize) << k + 1;
  }
}

// A menu item whose corner is the text area's corner: its badge moves to its other end, clear of
// the first letters of its name.
TEST(BadgePlacementTest, TwoElementsSharingACornerGetBadgesApart) {
  const std::vector<ScreenRect> elements{{100, 100, 900, 600}, {100, 100, 300, 125}};
  const std::vector<BadgePlace> badges = PlaceBadges(elements, {0, 0, 1000, 700});
  EXPECT_FLOAT_EQ(badges[0].box.x, 100);
  EXPECT_FLOAT_EQ(badges[1].box.x, 300 - 23);
  EXPECT_FLOAT_EQ(badges[1].box.y, 100);
  ExpectReadable(elements, {0, 0, 1000, 700});
}

// At the area's left and top edges the places outside are not taken.
TEST(BadgePlacementTest, BadgesStayInsideTheArea) {
  const std::vector<ScreenRect> elements{{0, 0, 200, 40}, {0, 0, 60, 20}, {0, 0, 40, 40}};
  ExpectReadable(elements, {0, 0, 300, 300});
}

}  // namespace
}  // namespace virelo
