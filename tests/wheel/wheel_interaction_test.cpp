// The shown wheel on a real X server: placement, the held mouse, choosing and giving back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "engine/core/control_api.h"
#include "engine/core/engine_state.h"
#include "engine/core/status.h"
#include "engine/core/tick_count.h"
#include "engine/input/action_runner.h"
#include "engine/platform/focus.h"
#include "engine/platform/screen.h"
#include "tests/input/input_fixture.h"
#include "tests/support/compositing_manager.h"
#include "tests/support/engine_settle.h"
#include "tests/support/engine_start.h"
#include "tests/support/physical_mouse.h"

namespace virelo {
namespace {

constexpr xcb_keysym_t kKeysymA = 0x61, kKeysymB = 0x62, kKeysymC = 0x63;

// Two wheels: the first of four functions pressing a, b, nothing and a; the second of two.
constexpr const char* kTwoWheels =
    "{\"wheels\":[{\"name\":\"A\",\"actions\":[{\"key\":\"a\"},{\"key\":\"b\"},{\"name\":\"empty\"},{\"key\":\"a\"}]},"
    "{\"name\":\"B\",\"actions\":[{\"key\":\"b\"},{\"key\":\"b\"}]}]}";

class WheelInteractionTest : public test::InputTest {
 protected:
  void Start(const std::string& settings = "") {
    WriteProgramFile("config.json", "{\"gazeEnabled\": false, \"voiceEnabled\": false, \"sendDelay\": 150" +
                                        settings + "}");
    WriteProgramFile("default.json", kTwoWheels);
    client_.MovePointer(960, 540);
    ASSERT_TRUE(test::StartEngine());
  }
  void Show() {
    OverlayToggleWheel();
    ASSERT_TRUE(test::PumpUntil([&] { return WheelWindow().mapped; }));
  }
  test::WindowFacts WheelWindow() { return client_.WindowsOfClass("RadialOverlayWheel").at(0); }
  // What the recorder saw but button releases: the wheel hides on a choosing press, so the
  // release may reach the window below it.
  std::vector<std::string> SeenBesidesReleases() {
    std::vector<std::string> seen = test::Describe(recorder_.ReadFor(10));
    std::erase(seen, "-b1");
    return seen;
  }
  WheelView& view() { return Engine().wheelView; }
  // Moves the held mouse by that much and waits for the virtual cursor to follow.
  void Steer(int dx, int dy) {
    const int x = view().cursorX + dx, y = view().cursorY + dy;
    mouse_.Move(dx, dy);
    ASSERT_TRUE(test::PumpUntil([&] { return view().cursorX == x && view().cursorY == y; }))
        << view().cursorX << "," << view().cursorY;
  }
  void Click() {
    mouse_.Button(1, true);
    mouse_.Button(1, false);
  }
  // What the recorder saw before a marker: a run of the key c started now with the send delay
  // that chosen functions wait. A function the engine started before comes out first.
  std::vector<std::string> InputBeforeMarker() {
    test::SettleEngine(client_);
    RunAction(test::Function({test::KeyStep(u"c", StepClick)}, 0), 150);
    const std::string markerUp = Key('-', kKeysymC);
    EXPECT_TRUE(test::PumpUntil([&] {
      const std::vector<std::string> seen = test::Describe(recorder_.ReadFor(10));
      return !seen.empty() && seen.back() == markerUp;
    }));
    std::vector<std::string> seen = test::Describe(recorder_.ReadFor(0));
    EXPECT_GE(seen.size(), 2u);
    seen.resize(seen.size() >= 2 ? seen.size() - 2 : 0);
    return seen;
  }
  test::PhysicalMouse mouse_{xvfb_.display()};
};

TEST_F(WheelInteractionTest, TheWheelIsCentredOnTheMonitorUnderThePointer) {
  ASSERT_EQ(std::system("xrandr --setmonitor left 1000/265x1080/286+0+0 screen >/dev/null"), 0);
  ASSERT_EQ(std::system("xrandr --setmonitor right 920/243x700/185+1000+0 none >/dev/null"), 0);
  Start();
  const struct {
    int x, y, left, top;
  } cases[] = {
      {1500, 300, (1000 + 1920 - 588) / 2, (0 + 700 - 460) / 2},
      {100, 100, (0 + 1000 - 588) / 2, (0 + 1080 - 460) / 2},
      {1500, 900, (0 + 1000 - 588) / 2, (0 + 1080 - 460) / 2},  // on no monitor: the primary one
  };
  for (const auto& c : cases) {
    client_.MovePointer(c.x, c.y);
    Show();
    const test::WindowFacts wheel = WheelWindow();
    EXPECT_EQ(wheel.x, c.left) << c.x << "," << c.y;
    EXPECT_EQ(wheel.y, c.top) << c.x << "," << c.y;
    OverlayToggleWheel();
    ASSERT_TRUE(test::PumpUntil([&] { return !WheelWindow().mapped; }));
  }
}

TEST_F(WheelInteractionTest, TheHeldMouseSteersTheVirtualCursorAndReachesNoWindow) {
  Start();
  Show();
  EXPECT_EQ(view().cursorX, 294);
  EXPECT_EQ(view().cursorY, 230);
  EXPECT_EQ(view().hoverSegment, -1);
  Steer(0, -40);
  EXPECT_EQ(view().hoverSegment, -1) << "still in the hole";
  Steer(100, 0);
  ASSERT_TRUE(test::PumpUntil([&] { return view().hoverSegment == 0; }));
  Steer(0, 150);
  ASSERT_TRUE(test::PumpUntil([&] { return view().hoverSegment == 1; }));
  mouse_.Move(2000, 2000);
  EXPECT_TRUE(test::PumpUntil([&] { return view().cursorX == 587 && view().cursorY == 459; }));

  const std::optional<ScreenPoint> pointer = PointerPosition();
  ASSERT_TRUE(pointer);
  EXPECT_EQ(pointer->x, 960);
  EXPECT_EQ(pointer->y, 540);
  mouse_.Button(3, true);
  mouse_.Button(3, false);

  // Synthetic input still passes, outside the wheel. It comes after anything the physical click
  // could have sent, which would show at the held pointer's place.
  client_.MovePointer(5, 5);
  client_.FakeButton(3, true);
  client_.FakeButton(3, false);
  const std::vector<test::SeenInput>& seen = recorder_.WaitFor(2);
  EXPECT_EQ(test::Describe(seen), (std::vector<std::string>{"+b3", "-b3"}));
  for (const test::SeenInput& input : seen) EXPECT_EQ(input.x, 5);
  EXPECT_TRUE(OverlayIsWheelVisible());
}

TEST_F(WheelInteractionTest, APhysicalClickOnASegmentRunsItAfterTheSendDelay) {
  Start();
  Show();
  Steer(120, 0);  // segment 1: b
  ASSERT_TRUE(test::PumpUntil([&] { return view().hoverSegment == 1; }));
  const auto clicked = std::chrono::steady_clock::now();
  Click();
  ASSERT_TRUE(test::PumpUntil([&] { return !OverlayIsWheelVisible(); }));
  EXPECT_FALSE(WheelWindow().mapped);
  ASSERT_TRUE(test::PumpUntil([&] { return recorder_.ReadFor(10).size() >= 2; }));
  const auto ran = std::chrono::steady_clock::now();
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(ran - clicked).count(), 150);
  // One press, one choice: the function ran once.
  EXPECT_EQ(InputBeforeMarker(), (std::vector<std::string>{Key('+', kKeysymB), Key('-', kKeysymB)}));
  const std::optional<ScreenPoint> pointer = PointerPosition();
  ASSERT_TRUE(pointer);
  EXPECT_EQ(pointer->x, 960);
  EXPECT_EQ(pointer->y, 540);
}

TEST_F(WheelInteractionTest, AClickInTheHoleOrOnAnEmptyFunctionRunsNothing) {
  Start();
  Show();
  Click();
  test::SettleEngine(client_);
  EXPECT_TRUE(OverlayIsWheelVisible());
  Steer(-120, 0);  // segment 3 of four is left: a; segment 2 (bottom) is empty
  Steer(120, 120);
  ASSERT_TRUE(test::PumpUntil([&] { return view().hoverSegment == 2; }));
  Click();
  ASSERT_TRUE(test::PumpUntil([&] { return !OverlayIsWheelVisible(); }));
  EXPECT_TRUE(InputBeforeMarker().empty());
}

TEST_F(WheelInteractionTest, TheArrowsPageBothWays) {
  Start();
  Show();
  Steer(-264, 0);  // on the left arrow
  ASSERT_EQ(view().hoverArrow, 0);
  Click();
  ASSERT_TRUE(test::PumpUntil([&] { return view().currentWheel == 1; }));
  Click();
  ASSERT_TRUE(test::PumpUntil([&] { return view().currentWheel == 0; }));
  Steer(528, 0);
  ASSERT_EQ(view().hoverArrow, 1);
  Click();
  ASSERT_TRUE(test::PumpUntil([&] { return view().currentWheel == 1; }));
  EXPECT_TRUE(OverlayIsWheelVisible());
}

// With a compositing manager the wheel's whole box takes clicks.
TEST_F(WheelInteractionTest, AnXTestClickOnTheWheelWindowChoosesToo) {
  test::CompositingManager compositor(xvfb_.display());
  Start();
  Show();
  Steer(-120, 0);  // segment 3: a
  const test::WindowFacts wheel = WheelWindow();
  client_.MovePointer(wheel.x + 294, wheel.y + 230);
  client_.FakeButton(1, true);
  client_.FakeButton(1, false);
  ASSERT_TRUE(test::PumpUntil([&] { return !OverlayIsWheelVisible(); }));
  ASSERT_TRUE(test::PumpUntil([&] { return SeenBesidesReleases().size() >= 2; }));
  EXPECT_EQ(SeenBesidesReleases(), (std::vector<std::string>{Key('+', kKeysymA), Key('-', kKeysymA)}));
}

// Without one the wheel is cut to its picture, and a click where it shows nothing reaches the
// window below, as a click on transparent pixels of a layered window does on Windows.
TEST_F(WheelInteractionTest, WithoutACompositorAnXTestClickChoosesOnTheWheelsPictureOnly) {
  Start();
  Show();
  Steer(-120, 0);  // segment 3: a
  const test::WindowFacts wheel = WheelWindow();
  client_.MovePointer(wheel.x + 294, wheel.y + 230);  // the centre hole
  client_.FakeButton(1, true);
  client_.FakeButton(1, false);
  EXPECT_EQ(test::Describe(recorder_.WaitFor(2)), (std::vector<std::string>{"+b1", "-b1"}));
  EXPECT_TRUE(OverlayIsWheelVisible());

  client_.MovePointer(wheel.x + 294 + 145, wheel.y + 230 + 60);  // segment 1
  client_.FakeButton(1, true);
  client_.FakeButton(1, false);
  ASSERT_TRUE(test::PumpUntil([&] { return !OverlayIsWheelVisible(); }));
  ASSERT_TRUE(test::PumpUntil([&] { return SeenBesidesReleases().size() >= 3; }));
  EXPECT_EQ(SeenBesidesReleases(), (std::vector<std::string>{"+b1", Key('+', kKeysymA), Key('-', kKeysymA)}));
}

TEST_F(WheelInteractionTest, TheFocusedWindowKeepsTheFocusUnlessTakeFocusIsOn) {
  Start();
  const DesktopWindow before = ForegroundWindow();
  ASSERT_NE(before, 0u);
  Show();
  EXPECT_EQ(ForegroundWindow(), before);
  OverlayToggleWheel();
  EXPECT_EQ(ForegroundWindow(), before);

  Engine().settings.takeFocus = true;
  Show();
  EXPECT_EQ(ForegroundWindow(), WheelWindow().id);
  OverlayToggleWheel();
  EXPECT_TRUE(test::PumpUntil([&] { return ForegroundWindow() == before; }));
}

TEST_F(WheelInteractionTest, TheGazeCountsFromThePrimaryMonitorWhereverItStarts) {
  ASSERT_EQ(std::system("xrandr --setmonitor left 1000/265x1080/286+0+0 screen >/dev/null"), 0);
  ASSERT_EQ(std::system("xrandr --setmonitor '*right' 920/243x700/185+1000+0 none >/dev/null"), 0);
  Start(", \"gazeDwell\": 300");
  Engine().settings.gazeEnabled = true;
  client_.MovePointer(1500, 300);
  Show();
  const test::WindowFacts wheel = WheelWindow();
  ASSERT_EQ(wheel.x, 1000 + (920 - 588) / 2);
  // The gaze rests on segment 1 (right of the centre), as a fraction of the primary monitor.
  Engine().gazeStatus = GazeActive;
  Engine().gazeX = (wheel.x - 1000 + 294 + 150) * 10000 / 920;
  Engine().gazeY = (wheel.y + 230) * 10000 / 700;
  ASSERT_TRUE(test::PumpUntil([&] {
    Engine().lastGazeTick = TickCount();
    return !OverlayIsWheelVisible();
  }));
  ASSERT_TRUE(test::PumpUntil([&] { return recorder_.ReadFor(10).size() >= 2; }));
  EXPECT_EQ(test::Describe(recorder_.ReadFor(10)), (std::vector<std::string>{Key('+', kKeysymB), Key('-', kKeysymB)}));
}

TEST_F(WheelInteractionTest, ARestingGazeChoosesAfterTheDwell) {
  Start(", \"gazeDwell\": 300");
  Engine().settings.gazeEnabled = true;
  Show();
  const test::WindowFacts wheel = WheelWindow();
  const ScreenRect primary = PrimaryMonitorRect();
  // The gaze rests on segment 0, straight above the centre.
  Engine().gazeStatus = GazeActive;
  Engine().gazeX = (wheel.x + 294) * 10000 / (primary.right - primary.left);
  Engine().gazeY = (wheel.y + 100) * 10000 / (primary.bottom - primary.top);
  ASSERT_TRUE(test::PumpUntil([&] {
    Engine().lastGazeTick = TickCount();
    return !OverlayIsWheelVisible();
  }));
  ASSERT_TRUE(test::PumpUntil([&] { return recorder_.ReadFor(10).size() >= 2; }));
  EXPECT_EQ(test::Describe(recorder_.ReadFor(10)), (std::vector<std::string>{Key('+', kKeysymA), Key('-', kKeysymA)}));
}

}  // namespace
}  // namespace virelo
