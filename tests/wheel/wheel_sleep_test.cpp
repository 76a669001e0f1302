// A shown wheel that nothing can change leaves the engine's thread idle; motion, a gaze point and
// a running dwell keep its 15 ms tick going.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/control_api.h"
#include "engine/core/engine_state.h"
#include "engine/core/status.h"
#include "engine/gaze/gaze_thread.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/engine_settle.h"
#include "tests/support/engine_start.h"
#include "tests/support/loop_wakeups.h"
#include "tests/support/physical_mouse.h"

namespace virelo {
namespace {

class WheelSleepTest : public test::EngineTest {
 protected:
  void Start(const std::string& settings = "") {
    WriteProgramFile("config.json", R"({"gazeEnabled": false, "voiceEnabled": false)" + settings + "}");
    WriteProgramFile("default.json", R"({"wheels":[{"name":"","actions":[{},{},{},{}]}]})");
    client_.MovePointer(960, 540);
    ASSERT_TRUE(test::StartEngine());
    OverlayToggleWheel();
    ASSERT_TRUE(test::PumpUntil([&] { return client_.WindowsOfClass("RadialOverlayWheel").at(0).mapped; }));
  }
  WheelView& view() { return Engine().wheelView; }
  // Wake-ups of the engine's thread, once it has settled, in a time in which a running tick
  // would come twenty times.
  int WakeupsWhileStill() {
    EXPECT_TRUE(test::PumpUntil([&] { return view().tickAsleep; }));
    test::SettleEngine(client_);
    return test::CountLoopWakeups(300);
  }
  // A gaze point at that pixel of the wheel, from another thread as the gaze thread stores it.
  void GazeAt(int x, int y) {
    const GazeUnits point{(kWheelLeft + x) * 10000 / 1920, (kWheelTop + y) * 10000 / 1080};
    std::thread([&] { StoreGazePoint(point); }).join();
  }

  static constexpr int kWheelLeft = (1920 - 588) / 2, kWheelTop = (1080 - 460) / 2;
  test::PhysicalMouse mouse_{xvfb_.display()};
};

TEST_F(WheelSleepTest, AStillWheelSleepsUntilTheMouseMoves) {
  Start();
  EXPECT_EQ(WakeupsWhileStill(), 0);
  mouse_.Move(0, -100);
  ASSERT_TRUE(test::PumpUntil([&] { return view().hoverSegment == 0; }));
  EXPECT_EQ(view().cursorY, 130);
  EXPECT_EQ(WakeupsWhileStill(), 0);
  mouse_.Move(100, 100);
  ASSERT_TRUE(test::PumpUntil([&] { return view().hoverSegment == 1; }));
  EXPECT_EQ(WakeupsWhileStill(), 0);
}

TEST_F(WheelSleepTest, AGazePointWakesTheTickAndADwellKeepsItGoingToTheChoice) {
  Start();
  Engine().settings.gazeEnabled = true;
  Engine().settings.gazeDwell = 0;
  Engine().gazeStatus = GazeActive;
  EXPECT_EQ(WakeupsWhileStill(), 0);
  // One point, in the hole: the cursor follows it while it is fresh, then the tick sleeps.
  GazeAt(294, 200);
  ASSERT_TRUE(test::PumpUntil([&] { return view().cursorY < 210; }));
  EXPECT_EQ(WakeupsWhileStill(), 0);
  EXPECT_TRUE(OverlayIsWheelVisible());

  // One point on segment 0: the dwell that begins there runs on after the point has gone stale.
  Engine().settings.gazeDwell = 400;
  GazeAt(294, 100);
  EXPECT_TRUE(test::PumpUntil([&] { return !OverlayIsWheelVisible(); }));
}

}  // namespace
}  // namespace virelo
