/*
 * Checks the engine's monitor, pointer and focus queries against a virtual X server 3000 x 1200
 * pixels in size. Each test sets up the server from outside the engine, with xrandr commands or a
 * second client connection, and then compares what the engine reports. Focus and window existence
 * are polled, because those changes reach the engine as asynchronous X events.
 */
#include "engine/platform/screen.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/focus.h"
#include "engine/platform/windows.h"
#include "tests/support/x_test_client.h"
#include "tests/support/xvfb.h"

namespace virelo {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the server is up by the time the engine
  // connects.
  ScreenTest() { EXPECT_TRUE(OpenEngineDisplay()); }
  // A failed assertion returns from this helper only; the calling test carries on with its next
  // line.
  void Run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

  test::XvfbServer xvfb_{{"-screen", "0", "3000x1200x24"}};
  test::ScopedDisplay display_{xvfb_};
  test::XTestClient client_{xvfb_.display()};
};

void ExpectRect(const ScreenRect& rect, int left, int top, int right, int bottom) {
  EXPECT_EQ(rect.left, left);
  EXPECT_EQ(rect.top, top);
  EXPECT_EQ(rect.right, right);
  EXPECT_EQ(rect.bottom, bottom);
}

TEST_F(ScreenTest, TheMonitorUnderThePointerOrThePrimaryOne) {
  // The left monitor takes over the server's one output, so no monitor spans the whole screen.
  Run("xrandr --setmonitor left 1920/508x1080/286+0+0 screen >/dev/null");
  Run("xrandr --setmonitor right 1024/270x768/203+1920+100 none >/dev/null");
  ExpectRect(MonitorRectAt({100, 100}), 0, 0, 1920, 1080);
  // The right and bottom edges are exclusive: x = 1920 already belongs to the right monitor, whose
  // last pixel is (1920 + 1024 - 1, 100 + 768 - 1) = (2943, 867).
  ExpectRect(MonitorRectAt({1920, 100}), 1920, 100, 2944, 868);
  ExpectRect(MonitorRectAt({2943, 867}), 1920, 100, 2944, 868);
  // Below the right monitor and beyond both: no monitor holds the point.
  ExpectRect(MonitorRectAt({2000, 1100}), 0, 0, 1920, 1080);
  ExpectRect(PrimaryMonitorRect(), 0, 0, 1920, 1080);
}

TEST_F(ScreenTest, WithoutAPrimaryFlagThePrimaryIsTheMonitorAtTheOrigin) {
  // The right monitor is defined first, so the expected fallback cannot come from definition
  // order.
  Run("xrandr --setmonitor right 1024/270x768/203+1920+100 screen >/dev/null");
  Run("xrandr --setmonitor left 1920/508x1080/286+0+0 none >/dev/null");
  ExpectRect(MonitorRectAt({2000, 1100}), 0, 0, 1920, 1080);
  ExpectRect(MonitorRectAt({2000, 200}), 1920, 100, 2944, 868);
}

TEST_F(ScreenTest, PointerPositionAndMove) {
  client_.MovePointer(123, 456);
  std::optional<ScreenPoint> point = PointerPosition();
  ASSERT_TRUE(point);
  EXPECT_EQ(point->x, 123);
  EXPECT_EQ(point->y, 456);
  MovePointerTo({700, 80});
  point = PointerPosition();
  ASSERT_TRUE(point);
  EXPECT_EQ(point->x, 700);
  EXPECT_EQ(point->y, 80);
}

TEST_F(ScreenTest, FocusWithoutAWindowManagerIsTheXInputFocus) {
  CreateEngineWindows();
  const xcb_window_t window = client_.CreateRecordingWindow(10, 10, 100, 100);
  ActivateDesktopWindow(window);
  EXPECT_TRUE(test::PumpUntil([&] { return ForegroundWindow() == window; }));
  EXPECT_TRUE(DesktopWindowExists(window));
  xcb_destroy_window(client_.connection(), window);
  // xcb only queues the request; without the flush the window could outlive the wait below.
  xcb_flush(client_.connection());
  EXPECT_TRUE(test::PumpUntil([&] { return !DesktopWindowExists(window); }));
  EXPECT_FALSE(DesktopWindowExists(0));
}

}  // namespace
}  // namespace virelo
