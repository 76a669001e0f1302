/*
 * Runs the pointer hold against a virtual X server with two sources of input: a mouse that stands
 * for hardware and a test client that sends synthetic events. While held, hardware motion and left
 * presses go to the handlers Moved and Pressed, and the cursor and the window below see none of
 * it. Synthetic input still goes through, and a release gives the mouse back its usual effect.
 */
#include "engine/platform/pointer_hold.h"

#include <gtest/gtest.h>

#include "engine/platform/screen.h"
#include "engine/platform/windows.h"
#include "tests/support/engine_settle.h"
#include "tests/support/physical_mouse.h"
#include "tests/support/x_test_client.h"
#include "tests/support/xvfb.h"

namespace virelo {
namespace {

int movedX = 0, movedY = 0, leftPresses = 0;

void Moved(int dx, int dy) {
  movedX += dx;
  movedY += dy;
}
void Pressed() { ++leftPresses; }

class PointerHoldTest : public ::testing::Test {
 protected:
  PointerHoldTest() {
    EXPECT_TRUE(OpenEngineDisplay());
    CreateEngineWindows();
    client_.MovePointer(400, 300);
    below_ = client_.CreateRecordingWindow(0, 0, 800, 600);
  }

  // The presses the window below has received by now.
  int PressesBelow() {
    int presses = 0;
    client_.ReadEventsSoFar([&](const xcb_generic_event_t* event) {
      // The top bit only marks events sent by another client, so it is masked off before
      // comparing.
      if ((event->response_type & 0x7F) == XCB_BUTTON_PRESS) ++presses;
    });
    return presses;
  }

  // Members are built in this order, and before the constructor's body: the server has to run
  // before the display and the two clients take it, and before the engine opens its display.
  test::XvfbServer xvfb_;
  test::ScopedDisplay display_{xvfb_};
  test::XTestClient client_{xvfb_.display()};
  test::PhysicalMouse mouse_{xvfb_.display()};
  xcb_window_t below_ = XCB_WINDOW_NONE;
};

TEST_F(PointerHoldTest, AHeldMouseDrivesOnlyTheHandlersWhileSyntheticInputPasses) {
  HoldPhysicalPointers({Moved, Pressed});
  mouse_.Move(30, -20);
  mouse_.Move(5, 0);
  ASSERT_TRUE(test::PumpUntil([] { return movedX == 35 && movedY == -20; }));
  const std::optional<ScreenPoint> still = PointerPosition();
  ASSERT_TRUE(still);
  EXPECT_EQ(still->x, 400);
  EXPECT_EQ(still->y, 300);

  mouse_.Button(1, true);
  mouse_.Button(1, false);
  mouse_.Button(3, true);
  mouse_.Button(3, false);
  // The grab and the raw events both see the press; it is reported once.
  ASSERT_TRUE(test::PumpUntil([] { return leftPresses == 1; }));
  // Gives a second report of the same press time to arrive before the count is checked.
  test::SettleEngine(client_);
  EXPECT_EQ(leftPresses, 1);
  EXPECT_EQ(PressesBelow(), 0);
  mouse_.Button(1, true);
  mouse_.Button(1, false);
  ASSERT_TRUE(test::PumpUntil([] { return leftPresses == 2; }));

  client_.FakeButton(1, true);
  client_.FakeButton(1, false);
  client_.MovePointer(410, 310);
  test::SettleEngine(client_);
  // The one press below is the synthetic one; the four hardware presses and releases before it
  // left no trace there.
  EXPECT_EQ(PressesBelow(), 1);
  EXPECT_EQ(leftPresses, 2);
  EXPECT_EQ(movedX, 35);
}

TEST_F(PointerHoldTest, AReleasedMouseMovesThePointerAgain) {
  HoldPhysicalPointers({Moved, Pressed});
  ReleasePhysicalPointers();
  mouse_.Move(25, 15);
  mouse_.Button(1, true);
  mouse_.Button(1, false);
  test::SettleEngine(client_);
  EXPECT_EQ(movedX, 0);
  EXPECT_EQ(leftPresses, 0);
  const std::optional<ScreenPoint> moved = PointerPosition();
  ASSERT_TRUE(moved);
  // The start at 400, 300 plus the motion of 25, 15.
  EXPECT_EQ(moved->x, 425);
  EXPECT_EQ(moved->y, 315);
  EXPECT_EQ(PressesBelow(), 1);
}

}  // namespace
}  // namespace virelo
