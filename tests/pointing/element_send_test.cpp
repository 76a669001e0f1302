// The element labels of a running virelo-engine, driven with virelo-send as a person's speech
// engine or switch device drives it, and watched as other programs see them: the overlay window
// and its pixels, and the clicks that reach the test window.
#include <gtest/gtest.h>
#include <signal.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/pointing/elements_fixture.h"
#include "tests/support/accessibility_bus.h"
#include "tests/support/apps/controls_layout.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_process.h"
#include "tests/support/x_test_client.h"
#include "tests/support/xvfb.h"

namespace virelo {
namespace {

using namespace test::apps;
using test::ScreenRectOf;

class ElementSendTest : public ::testing::Test {
 protected:
  ElementSendTest() {
    window_ = std::make_unique<test::ChildProcess>(
        std::vector<std::string>{std::string(VIRELO_TEST_APPS) + "/virelo-test-qt-window", "Known controls", "known"});
    EXPECT_TRUE(window_->WaitForLine("ready"));
    engine_ = std::make_unique<test::EngineProcess>(
        std::map<std::string, std::string>{{"config.json", "{\"gazeEnabled\": false, \"voiceEnabled\": false}"}});
    Focus();
  }

  // Once it is shown: only a shown window can take the focus.
  void Focus() {
    xcb_window_t shown = XCB_WINDOW_NONE;
    ASSERT_TRUE(test::PumpUntil([&] {
      for (const test::WindowFacts& window : client_.WindowsOfClass("virelo-test-qt-window")) {
        if (window.title == "Known controls" && window.mapped) shown = window.id;
      }
      return shown != XCB_WINDOW_NONE;
    }));
    xcb_connection_t* c = client_.connection();
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, shown, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  }

  void ExpectSaid(const std::string& words, const std::string& answer) {
    const test::CommandRun run = engine_->Send("say '" + words + "'");
    EXPECT_EQ(run.output, answer + "\n") << words;
  }
  // Everything sent before has been handled once the engine answers this.
  void Marker() { ASSERT_EQ(engine_->Send("status >/dev/null").exitCode, 0); }
  bool OverlayShown() { return client_.WindowsOfClass("RadialOverlayGrid").at(0).mapped; }
  bool OverlayShownSoon(bool shown) { return test::PumpUntil([&] { return OverlayShown() == shown; }, 10000); }

  // The window reaches the accessibility bus a moment after it shows; until then a scan finds
  // nothing and shows nothing.
  void ShowLabels() {
    for (int attempt = 0; attempt < 50; ++attempt) {
      ExpectSaid("pokaż elementy", "command 10");
      if (OverlayShownSoon(true)) return;
    }
    FAIL() << "no labels appeared";
  }

  uint32_t Alpha(int x, int y) {
    xcb_connection_t* c = client_.connection();
    const xcb_window_t overlay = client_.WindowsOfClass("RadialOverlayGrid").at(0).id;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, overlay, static_cast<int16_t>(x), static_cast<int16_t>(y), 1, 1, ~0u),
        nullptr);
    uint32_t pixel = 0;
    if (image != nullptr && xcb_get_image_data_length(image) >= 4) pixel = *reinterpret_cast<uint32_t*>(xcb_get_image_data(image));
    std::free(image);
    return pixel >> 24;
  }

  test::XvfbServer xvfb_;
  test::ScopedDisplay display_{xvfb_};
  test::XTestClient client_{xvfb_.display()};
  test::AccessibilityBus accessibility_;
  std::unique_ptr<test::ChildProcess> window_;
  std::unique_ptr<test::EngineProcess> engine_;
};

const ScreenRect kPlainRect = ScreenRectOf(kPlain.x, kPlain.y, kPlain.width, kPlain.height);

TEST_F(ElementSendTest, TheLabelledRectanglesAndANumberThatClicks) {
  ShowLabels();
  // A badge at the corner of each labelled control; none at those the filters leave out.
  const ScreenRect outer = ScreenRectOf(kOuter.x, kOuter.y, kOuter.width, kOuter.height);
  for (const ScreenRect& labelled :
       {ScreenRectOf(kWithText.x, kWithText.y, kWithText.width, kWithText.height), outer,
        ScreenRect{outer.left + kInner.x, outer.top + kInner.y, 0, 0}, kPlainRect}) {
    EXPECT_TRUE(test::PumpUntil([&] { return Alpha(labelled.left + 3, labelled.top + 3) >= 0xE0; }))
        << labelled.left << "," << labelled.top;
  }
  for (const ControlPlace& left : {kNarrow, kWide, kDisabled, kHidden}) {
    const ScreenRect rect = ScreenRectOf(left.x, left.y, left.width, left.height);
    EXPECT_EQ(Alpha(rect.left + 3, rect.top + 3), 0u) << left.name;
  }

  EXPECT_NE(engine_->Send("status").output.find("\nlabels 0 pokazano 4\n"), std::string::npos);
  // Twelve with four elements does nothing and the labels stay.
  ExpectSaid("dwanaście", "command 112");
  Marker();
  EXPECT_TRUE(OverlayShown());
  ExpectSaid("cztery", "command 104");
  std::string line;
  ASSERT_TRUE(window_->ReadLine(line));
  EXPECT_EQ(line, "press plain 1");
  EXPECT_TRUE(OverlayShownSoon(false));
}

TEST_F(ElementSendTest, DoubleAndRightClicksByNumber) {
  ShowLabels();
  ExpectSaid("kliknij dwa razy na cztery", "command 304");
  // Two presses; whether they are close enough for a double click is the toolkit's to judge.
  EXPECT_TRUE(window_->WaitForLine("press plain 1"));
  EXPECT_TRUE(window_->WaitForLine("press plain 1"));
  ShowLabels();
  ExpectSaid("kliknij prawy na cztery", "command 504");
  EXPECT_TRUE(window_->WaitForLine("press plain 3"));
}

// A stopped window holds its scan until the calls give up; hiding meanwhile drops that result,
// and once the window runs again the next scan shows its labels.
TEST_F(ElementSendTest, AStoppedWindowAndAHideDuringTheScanLeaveTheNextScanWorking) {
  ShowLabels();
  ExpectSaid("ukryj elementy", "command 11");
  EXPECT_TRUE(OverlayShownSoon(false));
  window_->Signal(SIGSTOP);
  ExpectSaid("pokaż elementy", "command 10");
  ExpectSaid("ukryj elementy", "command 11");
  window_->Signal(SIGCONT);
  ShowLabels();
  EXPECT_TRUE(test::PumpUntil([&] { return Alpha(kPlainRect.left + 3, kPlainRect.top + 3) >= 0xE0; }));
}

}  // namespace
}  // namespace virelo
