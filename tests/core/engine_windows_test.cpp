/*
 * Starts the engine on an X server and looks at its windows through a second client: their
 * classes, sizes and input shapes, and where a click lands. That client sees only what the server
 * knows, so the click test first waits until the overlay is reported as mapped. The later tests
 * cover the life of the engine: a repeated start, a stop that frees windows and shared memory, and
 * a start that fails for want of a display.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/control_api.h"
#include "engine/core/warning.h"
#include "engine/platform/windows.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/engine_start.h"

namespace virelo {
namespace {

using test::WindowFacts;

class EngineWindowsTest : public test::EngineTest {};

TEST_F(EngineWindowsTest, StartCreatesTheThreeWindowsHiddenWithTheirClassesAndSizes) {
  ASSERT_TRUE(test::StartEngine());
  const std::vector<WindowFacts> main = client_.WindowsOfClass("RadialOverlayMain");
  const std::vector<WindowFacts> wheel = client_.WindowsOfClass("RadialOverlayWheel");
  const std::vector<WindowFacts> overlay = client_.WindowsOfClass("RadialOverlayGrid");
  ASSERT_EQ(main.size(), 1u);
  ASSERT_EQ(wheel.size(), 1u);
  ASSERT_EQ(overlay.size(), 1u);

  EXPECT_EQ(main[0].title, "Virelo");
  EXPECT_EQ(main[0].windowClass, XCB_WINDOW_CLASS_INPUT_ONLY);
  EXPECT_FALSE(main[0].mapped);

  for (const auto& [facts, width, height] : {std::tuple{wheel[0], 588, 460}, std::tuple{overlay[0], 100, 100}}) {
    EXPECT_EQ(facts.title, "");
    EXPECT_EQ(facts.width, width);
    EXPECT_EQ(facts.height, height);
    // No compositing manager runs: the root's depth, shown as it is without a pixmap of its own.
    EXPECT_EQ(facts.depth, 24);
    EXPECT_TRUE(facts.overrideRedirect);
    EXPECT_FALSE(facts.mapped);
    EXPECT_EQ(facts.acceptsFocus, false);
  }
  // An empty input shape lets the pointer pass through the overlay; the wheel keeps at least one
  // rectangle, so it can receive clicks.
  EXPECT_EQ(overlay[0].inputShapeRectangles, 0u);
  EXPECT_GE(wheel[0].inputShapeRectangles, 1u);
}

TEST_F(EngineWindowsTest, AClickOnTheOverlayReachesTheWindowBelow) {
  ASSERT_TRUE(test::StartEngine());
  // Covers 100 to 400 both ways, and the overlay 0 to 600, so the click at 200, 200 lies inside
  // both.
  const xcb_window_t below = client_.CreateRecordingWindow(100, 100, 300, 300);
  MoveEngineWindow(EngineWindow::Overlay, 0, 0, 600, 600);
  ShowEngineWindow(EngineWindow::Overlay);
  // Without this wait the click could come before the overlay is on screen and reach the lower
  // window whatever the overlay's shape.
  ASSERT_TRUE(test::PumpUntil([&] { return client_.WindowsOfClass("RadialOverlayGrid").at(0).mapped; }));

  client_.MovePointer(200, 200);
  client_.FakeButton(1, true);
  client_.FakeButton(1, false);
  xcb_window_t pressedIn = XCB_WINDOW_NONE;
  EXPECT_TRUE(client_.ReadEventsUntil([&](const xcb_generic_event_t* event) {
    // The mask drops the top bit, which X sets on events sent by another client, and leaves the
    // bare event type.
    if ((event->response_type & 0x7F) != XCB_BUTTON_PRESS) return false;
    pressedIn = reinterpret_cast<const xcb_button_press_event_t*>(event)->event;
    return true;
  }));
  EXPECT_EQ(pressedIn, below);
}

// Shared memory segments this process has attached, as the pictures of the engine's windows use.
int AttachedSegments() {
  // Linux lists an attached System V segment in this file under a name beginning with /SYSV. Each
  // line that has it adds 1, since the comparison yields a bool.
  std::ifstream maps("/proc/self/maps");
  int segments = 0;
  for (std::string line; std::getline(maps, line);) segments += line.find("/SYSV") != std::string::npos;
  return segments;
}

TEST_F(EngineWindowsTest, AStartedEngineIsNeverStartedAgainAndItsStopFreesTheWindows) {
  const char* const classes[] = {"RadialOverlayMain", "RadialOverlayWheel", "RadialOverlayGrid"};
  ASSERT_TRUE(test::StartEngine());
  ASSERT_TRUE(test::StartEngine());
  for (const char* name : classes) EXPECT_EQ(client_.WindowsOfClass(name).size(), 1u) << name;
  OverlayToggleWheel();
  EXPECT_GE(AttachedSegments(), 1);

  OverlayEngineStop();
  for (const char* name : classes) EXPECT_EQ(client_.WindowsOfClass(name).size(), 0u) << name;
  EXPECT_EQ(AttachedSegments(), 0);
  // A start after the stop of a running engine reports success but creates no windows.
  ASSERT_TRUE(test::StartEngine());
  for (const char* name : classes) EXPECT_EQ(client_.WindowsOfClass(name).size(), 0u) << name;
  OverlayToggleWheel();
  EXPECT_TRUE(OverlayIsWheelVisible());
}

std::vector<std::u16string> warnings;

TEST_F(EngineWindowsTest, WithoutADisplayTheEngineSaysSoAndDoesNotStart) {
  OverlaySetWarningHandler([](const char16_t*, const char16_t* text) { warnings.emplace_back(text); });
  for (const char* display : {":99999", ""}) {
    warnings.clear();
    test::ScopedDisplay nowhere(display);
    EXPECT_FALSE(OverlayEngineStart()) << display;
    // The files are read all the same; only what needs the display is left out.
    EXPECT_EQ(OverlayWheelCount(), 1) << display;
    EXPECT_EQ(warnings, std::vector<std::u16string>{
                            u"Nie udało się połączyć z ekranem (serwerem X). Sprawdź zmienną DISPLAY."})
        << display;
  }
  // This stop follows starts that failed, so unlike the one in the test above it does not keep a
  // later start from creating windows.
  OverlayEngineStop();
  OverlaySetWarningHandler(nullptr);
  // With the display there, a later start succeeds.
  EXPECT_TRUE(test::StartEngine());
  EXPECT_EQ(client_.WindowsOfClass("RadialOverlayWheel").size(), 1u);
}

}  // namespace
}  // namespace virelo
