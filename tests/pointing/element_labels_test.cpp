// The labels as the engine shows and clicks them for spoken commands: each phrase goes through
// the voice matcher and the hub, the scan thread's result arrives through the engine's event
// loop, the overlay is a real window and the clicks reach the test window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <xcb/xcb.h>

#include <unistd.h>

#include <cstdlib>

#include "engine/config/model.h"
#include "engine/core/engine_state.h"
#include "engine/pointing/scan_message.h"
#include "engine/pointing/scan_outcome.h"
#include "engine/voice/dispatch.h"
#include "tests/pointing/elements_fixture.h"
#include "tests/support/apps/controls_layout.h"

namespace virelo {
namespace {

using namespace test::apps;
using test::ScreenRectOf;

class ElementLabelsTest : public test::ElementsTest {
 protected:
  // The window is on the accessibility bus once a scan sees its controls.
  std::unique_ptr<test::ChildProcess> StartKnownWindow() {
    auto window = StartWindow("Known controls", {"known"});
    EXPECT_EQ(ScanUntil(false, [](const ScanResult& r) { return r.elements.size() >= 4; }).elements.size(), 4u);
    return window;
  }

  static void Say(const char* phrase) { DispatchRecognisedText(phrase); }

  void ShowLabels() {
    Say("pokaż elementy");
    ASSERT_TRUE(test::PumpUntil([] { return Engine().labelsVisible; }, 10000));
  }

  // A click hides the labels before it happens.
  static void SayClick(const char* phrase) {
    Say(phrase);
    ASSERT_TRUE(test::PumpUntil([] { return !Engine().labelsVisible; }));
  }

  test::WindowFacts Overlay() { return client_.WindowsOfClass("RadialOverlayGrid").at(0); }

  // The overlay's pixel at a screen point, as the server holds it.
  uint32_t OverlayPixel(int x, int y) {
    xcb_connection_t* c = client_.connection();
    const test::WindowFacts overlay = Overlay();
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, overlay.id, static_cast<int16_t>(x - overlay.x),
                      static_cast<int16_t>(y - overlay.y), 1, 1, ~0u),
        nullptr);
    uint32_t pixel = 0;
    if (image != nullptr && xcb_get_image_data_length(image) >= 4) pixel = *reinterpret_cast<uint32_t*>(xcb_get_image_data(image));
    std::free(image);
    return pixel;
  }
};

const ScreenRect kPlainRect = ScreenRectOf(kPlain.x, kPlain.y, kPlain.width, kPlain.height);

TEST_P(ElementLabelsTest, LabelsCoverTheMonitorAndANumberClicksItsControl) {
  const auto window = StartKnownWindow();
  ShowLabels();
  const EngineState& engine = Engine();
  ASSERT_EQ(engine.elements.size(), 4u);
  EXPECT_EQ(engine.elements[3].left, kPlainRect.left);
  EXPECT_EQ(engine.elements[3].top, kPlainRect.top);
  ASSERT_TRUE(test::PumpUntil([&] { return Overlay().mapped; }));
  const test::WindowFacts overlay = Overlay();
  EXPECT_EQ(overlay.x, 0);
  EXPECT_EQ(overlay.y, 0);
  EXPECT_EQ(overlay.width, 1920);
  EXPECT_EQ(overlay.height, 1080);
  // The badge of element 4 at the control's top-left corner, and nothing between the controls.
  EXPECT_TRUE(test::PumpUntil([&] { return OverlayPixel(kPlainRect.left + 20, kPlainRect.top + 15) >> 24 >= 0xE0; }));
  EXPECT_EQ(OverlayPixel(kPlainRect.left - 30, kPlainRect.top + 15), 0u);

  // Twelve with four elements does nothing and the labels stay, so four still clicks; nothing else
  // reached the window before.
  Say("dwanaście");
  SayClick("cztery");
  std::string first;
  ASSERT_TRUE(window->ReadLine(first));
  EXPECT_EQ(first, "press plain 1");
  EXPECT_TRUE(test::PumpUntil([&] { return !Overlay().mapped; }));
}

TEST_P(ElementLabelsTest, DoubleAndRightClicksOnANumber) {
  const auto window = StartKnownWindow();
  ShowLabels();
  SayClick("kliknij dwa razy na cztery");
  // Two presses; whether they are close enough for a double click is the toolkit's to judge.
  EXPECT_TRUE(window->WaitForLine("press plain 1"));
  EXPECT_TRUE(window->WaitForLine("press plain 1"));
  ShowLabels();
  SayClick("kliknij prawy na cztery");
  EXPECT_TRUE(window->WaitForLine("press plain 3"));
}

// The stopped window makes the first scan last until its calls give up, so the hide surely comes
// while it runs. Its (empty) result must neither show nor swallow the next scan's.
TEST_P(ElementLabelsTest, HidingDuringAScanDropsItsResultAndTheNextScanShows) {
  const auto window = StartKnownWindow();
  window->Signal(SIGSTOP);
  Say("pokaż elementy");
  ASSERT_TRUE(test::PumpUntil([] { return Engine().scanBusy.load(); }));
  Say("ukryj elementy");
  ASSERT_TRUE(test::PumpUntil([] { return !Engine().scanBusy.load(); }));
  window->Signal(SIGCONT);
  ShowLabels();
  EXPECT_EQ(Engine().elements.size(), 4u);
}

TEST_P(ElementLabelsTest, TwoQuickScansStartOne) {
  const auto window = StartKnownWindow();
  const uint32_t before = Engine().scanGeneration;
  Say("pokaż elementy");
  Say("pokaż elementy");
  ASSERT_TRUE(test::PumpUntil([] { return Engine().scanBusy.load(); }));
  EXPECT_EQ(Engine().scanGeneration, before + 1);
  ASSERT_TRUE(test::PumpUntil([] { return Engine().labelsVisible; }, 10000));
}

TEST_P(ElementLabelsTest, AScanThatFindsNothingShowsNothing) {
  const auto window = StartWindow("Nothing to click", {"grid", "0"});
  // Until the window is on the accessibility bus the scan says it exposes nothing.
  ScanUntil(false, [](const ScanResult& r) { return !r.foregroundWithoutFrame; });
  Say("pokaż elementy");
  ASSERT_TRUE(test::PumpUntil([] { return Engine().scanBusy.load(); }));
  ASSERT_TRUE(test::PumpUntil([] { return !Engine().scanBusy.load(); }, 10000));
  EXPECT_FALSE(Engine().labelsVisible);
  EXPECT_TRUE(Engine().elements.empty());
  EXPECT_FALSE(Overlay().mapped);
  EXPECT_EQ(Engine().labelsOutcome.load(), ScanNothingToClick);
}

// An X window of a program that is not on the accessibility bus exposes no frame: the message
// shows near its middle for its time, and the status says why nothing was labelled.
TEST_F(ElementLabelsTest, AWindowWithoutAFrameGetsTheMessageAndTheStatusSaysWhy) {
  xcb_connection_t* c = client_.connection();
  const xcb_window_t window = client_.CreateRecordingWindow(200, 150, 800, 500);
  const std::string title = "No frame";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, title.size(),
                      title.c_str());
  xcb_intern_atom_reply_t* pidAtom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 11, "_NET_WM_PID"), nullptr);
  const uint32_t pid = static_cast<uint32_t>(getpid());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, pidAtom->atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
  std::free(pidAtom);
  client_.Sync();
  ASSERT_TRUE(FocusWindowTitled(title));

  Say("pokaż elementy");
  ASSERT_TRUE(test::PumpUntil([] { return Engine().scanBusy.load(); }));
  ASSERT_TRUE(test::PumpUntil([] { return !Engine().scanBusy.load(); }, 10000));
  EXPECT_EQ(Engine().labelsOutcome.load(), ScanNoFrame);
  EXPECT_FALSE(Engine().labelsVisible);
  const test::WindowFacts message = Overlay();
  EXPECT_TRUE(message.mapped);
  EXPECT_NEAR(message.x + message.width / 2, 600, 1);
  EXPECT_NEAR(message.y + message.height / 2, 400, 1);

  ShowNoElementsMessage({200, 150, 1000, 650}, 10);
  EXPECT_TRUE(test::PumpUntil([&] { return !Overlay().mapped; }));
}

TEST(LabelsStatusLineTest, EachOutcomeHasItsLine) {
  const struct {
    int outcome, count;
    const char* line;
  } cases[] = {{ScanNotYet, 0, "labels -1 brak"},
               {ScanShown, 34, "labels 0 pokazano 34"},
               {ScanNoFrame, 0, "labels 1 okno nie udostępnia elementów"},
               {ScanTimedOut, 7, "labels 2 przekroczono czas (7)"},
               {ScanNothingToClick, 0, "labels 3 brak elementów do kliknięcia"}};
  for (const auto& c : cases) EXPECT_EQ(LabelsStatusLine(c.outcome, c.count), c.line);
}

INSTANTIATE_TEST_SUITE_P(Toolkits, ElementLabelsTest, ::testing::Values(test::Toolkit::Qt, test::Toolkit::Gtk),
                         test::ToolkitName);

}  // namespace
}  // namespace virelo
