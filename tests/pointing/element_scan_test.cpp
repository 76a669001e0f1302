#include <atspi/atspi-constants.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <cstdlib>
#include <string>

#include "engine/pointing/element_filter.h"
#include "tests/pointing/elements_fixture.h"
#include "tests/support/apps/controls_layout.h"
#include "tests/support/accessible_objects.h"
#include "tests/support/wait_for.h"

namespace virelo {

void PrintTo(const ScreenRect& r, std::ostream* out) {
  *out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace {

using test::ScreenRectOf;
using namespace test::apps;

class ElementScanTest : public test::ElementsTest {};

std::vector<ScreenRect> KnownLabels() {
  const ScreenRect outer = ScreenRectOf(kOuter.x, kOuter.y, kOuter.width, kOuter.height);
  return {ScreenRectOf(kWithText.x, kWithText.y, kWithText.width, kWithText.height), outer,
          {outer.left + kInner.x, outer.top + kInner.y, outer.left + kInner.x + kInner.width,
           outer.top + kInner.y + kInner.height},
          ScreenRectOf(kPlain.x, kPlain.y, kPlain.width, kPlain.height)};
}

// Too narrow, too wide for a window, the inner edit box that repeats its button, the disabled
// and the hidden button get no label; the 100 x 100 button and the 40 x 40 one inside it both do.
TEST_P(ElementScanTest, TheKnownWindowIsLabelledInTreeOrderOnTheMonitorOfTheWindow) {
  const auto window = StartWindow("Known controls", {"known"});
  const ScanResult first = ScanUntil(false, [](const ScanResult& r) { return r.elements.size() >= 4; });
  EXPECT_THAT(first.elements, ::testing::ElementsAreArray(KnownLabels()));
  EXPECT_EQ(first.area, (ScreenRect{0, 0, 1920, 1080}));
  // The same numbers on every scan of an unchanged window.
  EXPECT_THAT(ScanOnce(false).elements, ::testing::ElementsAreArray(KnownLabels()));
}

TEST_P(ElementScanTest, AWindowOf150ButtonsGetsLabels1To99InItsOrder) {
  const auto window = StartWindow("Many buttons", {"grid", "150"});
  const ScanResult result = ScanUntil(false, [](const ScanResult& r) { return r.elements.size() >= 99; });
  ASSERT_EQ(result.elements.size(), 99u);
  for (const int index : {0, 1, 31, 32, 98}) {
    const ControlPlace place = GridPlace(index);
    EXPECT_EQ(result.elements[index], ScreenRectOf(place.x, place.y, place.width, place.height)) << index;
  }
}

TEST_P(ElementScanTest, TheDockIsLabelledAfterTheForegroundWindow) {
  const auto dock = StartWindow("Dock", {"dock"}, false);
  const auto window = StartWindow("Known controls", {"known"});
  const ScanResult result = ScanUntil(false, [](const ScanResult& r) { return r.elements.size() >= 6; });
  std::vector<ScreenRect> expected = KnownLabels();
  for (const ControlPlace& place : kDockButtons) {
    expected.push_back({place.x, kDockY + place.y, place.x + place.width, kDockY + place.y + place.height});
  }
  EXPECT_THAT(result.elements, ::testing::ElementsAreArray(expected));
}

// A window stacked above the frame, as an open menu is, hides the control under it: the control
// whose middle it covers gets no label, the one it only touches keeps its label.
TEST_P(ElementScanTest, AControlUnderAWindowAboveGetsNoLabel) {
  const auto window = StartWindow("Known controls", {"known"});
  ASSERT_EQ(ScanUntil(false, [](const ScanResult& r) { return r.elements.size() >= 4; }).elements.size(), 4u);
  const ScreenRect plain = ScreenRectOf(kPlain.x, kPlain.y, kPlain.width, kPlain.height);
  const ScreenRect withText = ScreenRectOf(kWithText.x, kWithText.y, kWithText.width, kWithText.height);
  // Over the middle of "plain", and over the right end of "with-text", short of its middle.
  client_.CreateRecordingWindow(plain.left + 20, plain.top + 5, 200, 100);
  client_.CreateRecordingWindow(withText.right - 30, withText.top, 60, 30);
  const ScanResult result = ScanUntil(false, [](const ScanResult& r) { return r.elements.size() == 3; });
  std::vector<ScreenRect> expected = KnownLabels();
  expected.pop_back();
  EXPECT_THAT(result.elements, ::testing::ElementsAreArray(expected));
}

// A menu open over a text area, as the program opens it (a window above its own in X): the text
// area whose middle it hides loses its label, and the menu's items shown in the frame's tree
// (Qt's; GTK 3 shows an open menu's items in no frame) are labelled.
TEST_P(ElementScanTest, AMenuOpenOverATextAreaHidesItsLabel) {
  const auto window = StartWindow("Menu", {"menu"});
  const ScreenRect text = ScreenRectOf(kTextArea.x, kTextArea.y, kTextArea.width, kTextArea.height);
  const auto labelled = [](const ScanResult& r, const ScreenRect& rect) {
    return std::find(r.elements.begin(), r.elements.end(), rect) != r.elements.end();
  };
  ASSERT_TRUE(labelled(ScanUntil(false, [&](const ScanResult& r) { return labelled(r, text); }), text));
  window->Signal(SIGUSR1);
  ASSERT_TRUE(window->WaitForLine("menu"));
  std::vector<ScreenRect> items;
  if (GetParam() == test::Toolkit::Qt) {
    ASSERT_TRUE(test::WaitFor([&] {
      items.clear();
      for (const test::AccessibleObject& item : test::ShowingObjects(window->pid(), {ATSPI_ROLE_MENU_ITEM})) {
        if (item.extents.top >= kWindowY + kMenuY) items.push_back(item.extents);
      }
      return items.size() == std::size(kMenuItems);
    }));
  }
  const ScanResult result = ScanUntil(false, [&](const ScanResult& r) {
    return !labelled(r, text) && std::all_of(items.begin(), items.end(), [&](const ScreenRect& item) {
      return labelled(r, item);
    });
  });
  EXPECT_FALSE(labelled(result, text));
  for (const ScreenRect& item : items) EXPECT_TRUE(labelled(result, item)) << item.top;
}

// A part of the window drawn over others inside it, which the display cannot see (GTK 3's popover,
// a raised Qt frame): the buttons whose middle it covers lose their labels; its own button, over
// the middle of one of them, and the button beside it keep theirs.
TEST_P(ElementScanTest, APartOfTheWindowDrawnOverButtonsHidesTheirLabels) {
  const auto window = StartWindow("Cover", {"cover"});
  const auto buttons = [&] {
    std::map<std::string, ScreenRect> found;
    for (const test::AccessibleObject& button : test::ShowingObjects(window->pid(), {ATSPI_ROLE_PUSH_BUTTON})) {
      found[button.name] = button.extents;
    }
    return found;
  };
  ASSERT_EQ(ScanUntil(false, [](const ScanResult& r) { return r.elements.size() == 3; }).elements.size(), 3u);
  window->Signal(SIGUSR1);
  ASSERT_TRUE(window->WaitForLine("cover"));
  std::map<std::string, ScreenRect> shown;
  ASSERT_TRUE(test::WaitFor([&] {
    shown = buttons();
    return shown.count(kCoverButton.name) == 1;
  }));
  const ScreenRect under1 = shown[kUnderCover[0].name], beside = shown[kUnderCover[2].name];
  const ScreenRect onCover = shown[kCoverButton.name];
  const int x = (onCover.left + onCover.right) / 2, y = (onCover.top + onCover.bottom) / 2;
  ASSERT_TRUE(x >= under1.left && x < under1.right && y >= under1.top && y < under1.bottom);
  const ScanResult result = ScanUntil(false, [](const ScanResult& r) { return r.elements.size() == 2; });
  EXPECT_THAT(result.elements, ::testing::ElementsAre(beside, onCover));
}

// With no window in the foreground (the focus follows the pointer over the bare desktop) the
// dock is still labelled.
TEST_P(ElementScanTest, TheDockIsLabelledWithoutAForegroundWindow) {
  const auto dock = StartWindow("Dock", {"dock"}, false);
  xcb_connection_t* c = client_.connection();
  xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
  client_.Sync();
  const ScanResult result = ScanUntil(false, [](const ScanResult& r) { return r.elements.size() >= 2; });
  std::vector<ScreenRect> expected;
  for (const ControlPlace& place : kDockButtons) {
    expected.push_back({place.x, kDockY + place.y, place.x + place.width, kDockY + place.y + place.height});
  }
  EXPECT_THAT(result.elements, ::testing::ElementsAreArray(expected));
  EXPECT_FALSE(result.foregroundWithoutFrame);
}

// A program that stops answering costs one budget, never a hang; once it runs again so does the scan.
TEST_P(ElementScanTest, AStoppedProgramEndsTheScanWithinTheBudgetAndTheNextScanWorks) {
  const auto window = StartWindow("Known controls", {"known"});
  ASSERT_EQ(ScanUntil(false, [](const ScanResult& r) { return r.elements.size() >= 4; }).elements.size(), 4u);
  window->Signal(SIGSTOP);
  const auto start = std::chrono::steady_clock::now();
  const ScanResult stopped = ScanOnce(false);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kScanBudget + std::chrono::seconds(1));
  EXPECT_LT(stopped.elements.size(), 4u);
  window->Signal(SIGCONT);
  EXPECT_THAT(ScanUntil(false, [](const ScanResult& r) { return r.elements.size() >= 4; }).elements,
              ::testing::ElementsAreArray(KnownLabels()));
}

// Cycles back to the frame and to itself, a table that manages its descendants, extents that
// overflow 32 bits, a chain of buttons deeper than the depth cap, and the first button's role
// answered last: the numbers still follow the tree.
TEST_F(ElementScanTest, AHostileTreeIsWalkedWithinItsBounds) {
  test::ChildProcess app({std::string(VIRELO_TEST_APPS) + "/virelo-test-hostile-tree", "Hostile"});
  ASSERT_TRUE(app.WaitForLine("ready"));
  ASSERT_TRUE(FocusWindowTitled("Hostile"));
  // The application is on the bus before it says it is ready.
  const ScanResult result = ScanOnce(false);
  // a, b, the table itself (focusable), then the chain down to the cap.
  std::vector<ScreenRect> expected{{10, 10, 60, 30}, {70, 10, 120, 30}, {130, 0, 430, 40}};
  for (int k = 1; k <= 64; ++k) {
    const int left = 10 + (k - 1) % 16 * 60, top = 200 + (k - 1) / 16 * 30;
    expected.push_back({left, top, left + 50, top + 20});
  }
  EXPECT_THAT(result.elements, ::testing::ElementsAreArray(expected));

  app.Signal(SIGUSR1);
  std::map<std::string, int> asked;
  std::string line;
  while (app.ReadLine(line) && line != "marker") ++asked[line];
  EXPECT_EQ(line, "marker");
  // Once per object, however often the tree names it, and nothing below the cap or the table.
  EXPECT_EQ(asked["role a"], 1);
  EXPECT_EQ(asked["role frame"], 1);
  EXPECT_EQ(asked["role d64"], 1);
  EXPECT_EQ(asked["role d65"], 0);
  EXPECT_EQ(asked["children table"], 0);
  EXPECT_EQ(asked["children d64"], 0);
}

// GTK 4 gives extents relative to its window even when asked for the screen's.
TEST_F(ElementScanTest, Gtk4ExtentsAreMovedFromTheWindowToTheScreen) {
  setenv("GSK_RENDERER", "cairo", 1);
  test::ChildProcess window({std::string(VIRELO_TEST_APPS) + "/virelo-test-gtk4-window", "GTK 4", "grid", "10"}, true);
  ASSERT_TRUE(window.WaitForLine("ready"));
  ASSERT_TRUE(FocusWindowTitled("GTK 4"));
  ASSERT_TRUE(MoveWindowTitled("GTK 4", kWindowX, kWindowY));
  const ScanResult result = ScanUntil(false, [](const ScanResult& r) {
    return r.elements.size() == 10 && r.elements[0].left == kWindowX + GridPlace(0).x;
  });
  ASSERT_EQ(result.elements.size(), 10u);
  for (int index = 0; index < 10; ++index) {
    const ControlPlace place = GridPlace(index);
    EXPECT_EQ(result.elements[index], ScreenRectOf(place.x, place.y, place.width, place.height)) << index;
  }
}

INSTANTIATE_TEST_SUITE_P(Toolkits, ElementScanTest, ::testing::Values(test::Toolkit::Qt, test::Toolkit::Gtk),
                         test::ToolkitName);

}  // namespace
}  // namespace virelo

namespace virelo {
namespace {

using namespace test::apps;

class ItemViewScanTest : public test::ElementsTest {
 protected:
  void ExpectRowsThatShow();
};

// Of 100 000 rows only those that show are read: the labels run from the top row of the view
// down to its bottom, row by row, and none lies outside the view.
TEST_P(ItemViewScanTest, TheRowsThatShowAreLabelledFromTopToBottom) {
  const std::vector<std::string> layouts =
      GetParam() == test::Toolkit::Qt ? std::vector<std::string>{"list", "tree", "table"} : std::vector<std::string>{"tree"};
  for (const std::string& layout : layouts) {
    SCOPED_TRACE(layout);
    const auto window = StartWindow("Rows " + layout, {layout, "100000"});
    ExpectRowsThatShow();
  }
}

void ItemViewScanTest::ExpectRowsThatShow() {
  const ScreenRect view = ScreenRectOf(kViews[0].x, kViews[0].y, kViews[0].width, kViews[0].height);
  const ScanResult result = ScanUntil(false, [](const ScanResult& r) { return r.elements.size() >= 20; });
  std::vector<ScreenRect> items;
  for (const ScreenRect& element : result.elements) {
    // The focusable view itself is a control of its own.
    if (!(element == view)) items.push_back(element);
  }
  ASSERT_GE(items.size(), 20u);
  EXPECT_LT(items.front().top, view.top + 40) << "the top row";
  if (result.elements.size() < kMaxElements) {
    EXPECT_GT(items.back().bottom, view.bottom - 30) << "the bottom row";
  }
  for (size_t k = 0; k < items.size(); ++k) {
    EXPECT_TRUE(items[k].left < view.right && items[k].right > view.left && items[k].top < view.bottom &&
                items[k].bottom > view.top)
        << k;
    if (k > 0) {
      EXPECT_GE(items[k].top, items[k - 1].top) << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Toolkits, ItemViewScanTest, ::testing::Values(test::Toolkit::Qt, test::Toolkit::Gtk),
                         test::ToolkitName);

class ScrolledScanTest : public test::ElementsTest {};

// 10 000 buttons scrolled to row 150: the labels are the buttons that show, from that row on
// (the row above shows 3 pixels, under the minimum size).
TEST_P(ScrolledScanTest, TheButtonsInViewOfAScrolledPanelAreLabelled) {
  const auto window = StartWindow("Scrolled", {"scrolled", "10000"});
  const ScanResult result = ScanUntil(false, [](const ScanResult& r) { return r.elements.size() >= 99; });
  ASSERT_EQ(result.elements.size(), kMaxElements);
  const int first = kScrolledFirstRow * kGridColumns;
  const int scrolled = kScrolledFirstRow * (kGridButtonHeight + kGridGap);
  for (const int k : {0, 1, 31, 32, 98}) {
    const ControlPlace place = GridPlace(first + k);
    EXPECT_EQ(result.elements[k], ScreenRectOf(kScrolledArea.x + place.x, kScrolledArea.y + place.y - scrolled,
                                               place.width, place.height))
        << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Toolkits, ScrolledScanTest, ::testing::Values(test::Toolkit::Qt, test::Toolkit::Gtk),
                         test::ToolkitName);

}  // namespace
}  // namespace virelo
