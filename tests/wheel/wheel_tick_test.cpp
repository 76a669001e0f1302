#include "engine/wheel/wheel_tick.h"

#include <gtest/gtest.h>

#include "engine/core/engine_state.h"
#include "engine/core/status.h"

namespace virelo {
namespace {

// The tick as a function of the state and the time: no clock, no window.
class WheelTickTest : public ::testing::Test {
 protected:
  WheelTickTest() {
    EngineState& state = Engine();
    state.wheels.assign(2, Wheel{u"", std::vector<Action>(4)});
    state.settings.gazeEnabled = true;
    state.settings.gazeDwell = 900;
    WheelView& view = state.wheelView;
    view.currentWheel = 0;
    view.cursorX = 294;
    view.cursorY = 230;
    view.lastMouseMoveTick = 0;
    view.primaryWidth = 1920;
    view.primaryHeight = 1080;
    view.windowLeft = 666;
    view.windowTop = 310;
  }
  WheelView& view() { return Engine().wheelView; }
  void Move(int dx, int dy) {
    view().pendingDx += dx;
    view().pendingDy += dy;
  }
  // A gaze sample at that window pixel, arriving at time now.
  void Gaze(int windowX, int windowY, uint64_t now) {
    Engine().gazeStatus = GazeActive;
    Engine().gazeX = (windowX + 666) * 10000 / 1920;
    Engine().gazeY = (windowY + 310) * 10000 / 1080;
    Engine().lastGazeTick = now;
  }
};

TEST_F(WheelTickTest, MouseMotionMovesTheCursorAndTheHighlight) {
  EXPECT_EQ(WheelTick(1000), WheelTickResult::Nothing);
  Move(0, -30);
  EXPECT_EQ(WheelTick(1015), WheelTickResult::Redraw);
  EXPECT_EQ(view().hoverSegment, -1) << "still inside the hole";
  Move(0, -30);
  EXPECT_EQ(WheelTick(1030), WheelTickResult::Redraw);
  EXPECT_EQ(view().cursorY, 170);
  EXPECT_EQ(view().hoverSegment, 0);
  EXPECT_EQ(view().lastMouseMoveTick, 1030u);
  EXPECT_EQ(WheelTick(1045), WheelTickResult::Nothing);
  Move(-280, 60);
  EXPECT_EQ(WheelTick(1060), WheelTickResult::Redraw);
  EXPECT_EQ(view().hoverSegment, -1);
  EXPECT_EQ(view().hoverArrow, 0);
}

TEST_F(WheelTickTest, TheCursorStopsAtTheWindowEdges) {
  Move(5000, 5000);
  WheelTick(10);
  EXPECT_EQ(view().cursorX, 587);
  EXPECT_EQ(view().cursorY, 459);
  Move(-9000, -9000);
  WheelTick(20);
  EXPECT_EQ(view().cursorX, 0);
  EXPECT_EQ(view().cursorY, 0);
}

TEST_F(WheelTickTest, GazeSteersAThirdOfTheWayOnlyWhenFreshAndTheMouseIsQuiet) {
  Gaze(294, 30, 5000);
  EXPECT_EQ(WheelTick(5010), WheelTickResult::Redraw);
  EXPECT_TRUE(view().gazeDriving);
  EXPECT_EQ(view().cursorX, 294);
  EXPECT_NEAR(view().cursorY, 230 - 70, 1);

  // A mouse nudge takes over; the gaze waits until the mouse has been quiet for over 700 ms.
  Move(1, 0);
  WheelTick(5020);
  EXPECT_FALSE(view().gazeDriving);
  const int y = view().cursorY;
  Gaze(294, 30, 5700);
  WheelTick(5720);
  EXPECT_EQ(view().cursorY, y);
  EXPECT_FALSE(view().gazeDriving);
  Gaze(294, 30, 5721);
  WheelTick(5721);
  EXPECT_LT(view().cursorY, y);
  EXPECT_TRUE(view().gazeDriving);

  // A sample 250 ms old no longer steers, but the gaze keeps driving.
  const int standing = view().cursorY;
  WheelTick(5721 + 250);
  EXPECT_EQ(view().cursorY, standing);
  EXPECT_TRUE(view().gazeDriving);
}

TEST_F(WheelTickTest, TheGazeTargetCountsFromThePrimaryMonitorsOrigin) {
  // The primary monitor is the right one of two, and the wheel sits on it as before.
  view().primaryLeft = 1000;
  view().primaryTop = 200;
  view().windowLeft = 1000 + 666;
  view().windowTop = 200 + 310;
  Gaze(294, 30, 5000);
  WheelTick(5010);
  EXPECT_EQ(view().cursorX, 294);
  EXPECT_NEAR(view().cursorY, 230 - 70, 1);
}

TEST_F(WheelTickTest, GazeDoesNotSteerWhenSwitchedOffOrNotActive) {
  Gaze(294, 30, 5000);
  Engine().settings.gazeEnabled = false;
  WheelTick(5010);
  EXPECT_EQ(view().cursorY, 230);
  Engine().settings.gazeEnabled = true;
  Engine().gazeStatus = GazeNoDevice;
  WheelTick(5010);
  EXPECT_EQ(view().cursorY, 230);
  EXPECT_FALSE(view().gazeDriving);
}

TEST_F(WheelTickTest, DwellChoosesAfterGazeDwellOnTheSameSegment) {
  view().cursorY = 100;  // on segment 0, where the gaze rests
  Gaze(294, 100, 1000);
  EXPECT_EQ(WheelTick(1000), WheelTickResult::Redraw);
  EXPECT_EQ(view().dwellTarget, 0);
  Gaze(294, 100, 1450);
  EXPECT_EQ(WheelTick(1450), WheelTickResult::Redraw);
  EXPECT_FLOAT_EQ(view().dwellProgress, 0.5f);
  Gaze(294, 100, 1899);
  EXPECT_EQ(WheelTick(1899), WheelTickResult::Redraw);
  Gaze(294, 100, 1900);
  EXPECT_EQ(WheelTick(1900), WheelTickResult::Choose);
  EXPECT_EQ(view().dwellTarget, -1);
  EXPECT_EQ(view().dwellProgress, 0);
}

TEST_F(WheelTickTest, AMouseNudgeCancelsTheDwell) {
  view().cursorY = 100;
  Gaze(294, 100, 1000);
  WheelTick(1000);
  Gaze(294, 100, 1500);
  WheelTick(1500);
  ASSERT_GT(view().dwellProgress, 0);
  Move(1, 0);
  EXPECT_EQ(WheelTick(1510), WheelTickResult::Redraw);
  EXPECT_EQ(view().dwellProgress, 0);
  EXPECT_EQ(view().dwellTarget, -1);
  for (uint64_t now = 1525; now <= 2200; now += 15) {
    Gaze(295, 100, now);
    EXPECT_NE(WheelTick(now), WheelTickResult::Choose) << now;
  }
  EXPECT_EQ(view().dwellTarget, -1);
}

TEST_F(WheelTickTest, ADwellRunsOnAtAStandingCursorWhenSamplesStop) {
  view().cursorY = 100;
  Gaze(294, 100, 1000);
  WheelTick(1000);
  EXPECT_EQ(WheelTick(1899), WheelTickResult::Redraw);
  EXPECT_EQ(WheelTick(1900), WheelTickResult::Choose);
}

TEST_F(WheelTickTest, ADwellOfZeroSwitchesDwellOff) {
  Engine().settings.gazeDwell = 0;
  view().cursorY = 100;
  for (uint64_t now = 1000; now < 5000; now += 15) {
    Gaze(294, 100, now);
    EXPECT_NE(WheelTick(now), WheelTickResult::Choose);
  }
  EXPECT_EQ(view().dwellProgress, 0);
}

TEST_F(WheelTickTest, DwellingOnAnArrowChoosesOncePerGazeDwell) {
  view().cursorX = 30;
  view().cursorY = 230;
  int choices = 0;
  // Each dwell starts on the tick after the previous choice.
  for (uint64_t now = 1000; now <= 1000 + 3 * (900 + 15); now += 15) {
    Gaze(30, 230, now);
    if (WheelTick(now) == WheelTickResult::Choose) ++choices;
  }
  EXPECT_EQ(choices, 3);
}

TEST_F(WheelTickTest, NothingIsRedrawnWhenNothingChanged) {
  view().cursorY = 100;
  WheelTick(1000);
  EXPECT_EQ(WheelTick(1015), WheelTickResult::Nothing);
  EXPECT_EQ(WheelTick(1030), WheelTickResult::Nothing);
}

// What lets the tick sleep: no motion waiting, no gaze point fresh enough to steer, no dwell.
TEST_F(WheelTickTest, ALaterTickCanChangeSomethingOnlyWhileInputOrADwellIsPending) {
  WheelTick(1000);
  EXPECT_FALSE(WheelTickCanChange(1000));
  Move(0, -100);
  EXPECT_TRUE(WheelTickCanChange(1001));
  WheelTick(1015);
  EXPECT_FALSE(WheelTickCanChange(1015)) << "on segment 0, but the mouse steered";

  // A gaze point steers while fresh, and a dwell runs on after it.
  Gaze(294, 130, 2000);
  EXPECT_TRUE(WheelTickCanChange(2000));
  EXPECT_TRUE(WheelTickCanChange(2249));
  WheelTick(2010);
  EXPECT_TRUE(WheelTickCanChange(2250)) << "a dwell on segment 0";
  Engine().settings.gazeDwell = 0;
  EXPECT_FALSE(WheelTickCanChange(2250));
  Engine().settings.gazeDwell = 900;
  // Nothing to dwell on in the hole.
  Gaze(294, 230, 3000);
  for (uint64_t now = 3000; now < 3250; now += 15) WheelTick(now);
  EXPECT_EQ(view().hoverSegment, -1);
  EXPECT_FALSE(WheelTickCanChange(3250));
  // Gaze switched off or not flowing steers nothing.
  Gaze(294, 30, 4000);
  Engine().settings.gazeEnabled = false;
  EXPECT_FALSE(WheelTickCanChange(4000));
  Engine().settings.gazeEnabled = true;
  Engine().gazeStatus = GazeNoDevice;
  EXPECT_FALSE(WheelTickCanChange(4000));
}

}  // namespace
}  // namespace virelo
