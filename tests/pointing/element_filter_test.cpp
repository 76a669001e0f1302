/*
 * Pins down which accessible controls receive a label. Each test builds controls in memory and
 * hands them to SelectElements with a 1920 x 1080 area and a page-mode flag, so no display or
 * accessibility bus is needed. The first test varies one control at a time, the second covers
 * overlapping pairs, and the third covers the cap on the list and its order.
 */
#include "engine/pointing/element_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace virelo {
namespace {

constexpr ScreenRect kMonitor{0, 0, 1920, 1080};

// Builds a control that passes every filter at an ordinary size and place, so a case that changes
// one property shows the effect of that property alone. Coordinates are 64-bit so that cases can
// go beyond the 32-bit range.
AccessibleControl Button(int64_t left, int64_t top, int64_t width, int64_t height) {
  AccessibleControl control;
  control.type = ControlType::Button;
  control.enabled = true;
  control.offscreen = false;
  control.focusable = true;
  control.rect = {left, top, left + width, top + height};
  return control;
}

AccessibleControl With(AccessibleControl control, ControlType type, bool focusable) {
  control.type = type;
  control.focusable = focusable;
  return control;
}

struct OneControlCase {
  std::string what;
  AccessibleControl control;
  bool pageMode;
  bool labelled;
};

TEST(ElementFilterTest, OneControlIsLabelledOnlyWhenItPassesEveryFilter) {
  // Half the maximum leaves room to add a width or height without overflowing 64 bits. Cut to 32
  // bits it would become -1, so the 50 x 20 button would seem to span -1 to 49 and -1 to 19 and
  // wrongly reach into the area.
  const int64_t huge = std::numeric_limits<int64_t>::max() / 2;
  AccessibleControl disabled = Button(10, 10, 50, 20);
  disabled.enabled = false;
  AccessibleControl offscreen = Button(10, 10, 50, 20);
  offscreen.offscreen = true;
  // Size limits are inclusive and depend on the mode: 900 x 700 for a window, 1400 x 1000 for a
  // page. The area's right edge is exclusive, so a button starting at 1920 is out, while one from
  // -40 to 10 still counts. The width 2^32 + 50 would pass as 50 if it were narrowed before the
  // size check.
  const std::vector<OneControlCase> cases = {
      {"a plain button", Button(10, 10, 50, 20), false, true},
      {"7 x 30 is too narrow", Button(10, 10, 7, 30), false, false},
      {"8 x 8 is the smallest", Button(10, 10, 8, 8), false, true},
      {"901 x 40 is too wide for a window", Button(10, 10, 901, 40), false, false},
      {"901 x 40 fits a page", Button(10, 10, 901, 40), true, true},
      {"900 x 700 is the largest on a window", Button(10, 10, 900, 700), false, true},
      {"900 x 701 is too high on a window", Button(10, 10, 900, 701), false, false},
      {"1400 x 1000 is the largest on a page", Button(10, 10, 1400, 1000), true, true},
      {"1401 x 1000 is too wide on a page", Button(10, 10, 1401, 1000), true, false},
      {"disabled", disabled, false, false},
      {"offscreen", offscreen, false, false},
      {"outside the area", Button(1920, 10, 50, 20), false, false},
      {"reaching into the area", Button(-40, 10, 50, 20), false, true},
      {"a negative size", Button(100, 100, -50, 20), false, false},
      {"extents that would wrap in 32 bits", Button(huge, huge, 50, 20), false, false},
      {"a width that would wrap in 32 bits", Button(0, 0, int64_t{1} << 32 | 50, 20), false, false},
      {"a focusable control of no clickable type", With(Button(10, 10, 50, 20), ControlType::None, true), false, true},
      {"a control of no type that takes no focus", With(Button(10, 10, 50, 20), ControlType::None, false), false,
       false},
      {"a link that takes no focus", With(Button(10, 10, 50, 20), ControlType::Hyperlink, false), false, true},
      {"a focusable pane", With(Button(10, 10, 50, 20), ControlType::Pane, true), false, false},
      {"a focusable window", With(Button(10, 10, 50, 20), ControlType::Window, true), false, false},
      {"a focusable document", With(Button(10, 10, 50, 20), ControlType::Document, true), false, false},
  };
  for (const OneControlCase& c : cases) {
    const std::vector<AccessibleControl> one{c.control};
    EXPECT_EQ(SelectElements(one, kMonitor, c.pageMode).size(), c.labelled ? 1u : 0u) << c.what;
  }
}

// Two controls merge only when the overlap covers more than 0.85 of the smaller one and their
// areas are also similar. The 40 x 40 box has 1600 / 10000 = 0.16 of the larger area, so both stay
// despite full overlap.
TEST(ElementFilterTest, NearDuplicatesGiveOneLabelTheFirstFound) {
  // The same rectangle twice (a control and its inner text box): the first stays.
  EXPECT_EQ(SelectElements(std::vector{Button(10, 10, 200, 30), Button(10, 10, 200, 30)}, kMonitor, false).size(), 1u);
  // 100 x 100 around 40 x 40: the overlap covers all of the small one, but it is much smaller.
  EXPECT_EQ(SelectElements(std::vector{Button(0, 0, 100, 100), Button(30, 30, 40, 40)}, kMonitor, false).size(), 2u);
  // 100 x 100 and 90 x 90 inside it: i / min = 1 and min / max = 0.81, so one label.
  EXPECT_EQ(SelectElements(std::vector{Button(0, 0, 100, 100), Button(5, 5, 90, 90)}, kMonitor, false).size(), 1u);
  // Two equal boxes shifted by a fifth: i / min = 0.8, not above 0.85, so both.
  EXPECT_EQ(SelectElements(std::vector{Button(0, 0, 100, 100), Button(20, 0, 100, 100)}, kMonitor, false).size(), 2u);
  // Shifted by a tenth: i / min = 0.9, one label.
  EXPECT_EQ(SelectElements(std::vector{Button(0, 0, 100, 100), Button(10, 0, 100, 100)}, kMonitor, false).size(), 1u);
}

TEST(ElementFilterTest, At99ElementsTheListIsFullInTheOrderFound) {
  std::vector<AccessibleControl> controls;
  // Thirty columns 60 apart and five rows 40 apart keep the 50 x 30 buttons from touching, and the
  // last ends at (1800, 200), inside the monitor. No other filter drops any, so only the cap
  // shortens the list.
  for (int i = 0; i < 150; ++i) controls.push_back(Button(10 + (i % 30) * 60, 10 + (i / 30) * 40, 50, 30));
  const std::vector<ScreenRect> elements = SelectElements(controls, kMonitor, false);
  ASSERT_EQ(elements.size(), kMaxElements);
  // Comparing index by index proves that the first controls are kept and the later ones dropped,
  // without any sorting.
  for (size_t i = 0; i < elements.size(); ++i) {
    EXPECT_EQ(elements[i].left, controls[i].rect.left);
    EXPECT_EQ(elements[i].top, controls[i].rect.top);
  }
}

}  // namespace
}  // namespace virelo
