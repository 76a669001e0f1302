/*
 * Clicks at the pointer and checks which buttons a recorder sees, where and how far apart. The
 * clicks are played after the call returns, so the tests wait for events, and a click that should
 * send nothing is followed by one that does. The grid test also needs the engine's own windows and
 * has to pump their events.
 */
#include "engine/input/click_at_cursor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/platform/windows.h"
#include "tests/input/input_fixture.h"

namespace virelo {
namespace {

using ::testing::ElementsAre;
using ::testing::Ge;
using test::Gap;
using test::SeenInput;

class ClickAtCursorTest : public test::InputTest {};

TEST_F(ClickAtCursorTest, ClicksAtThePointerAfterItHasSettled) {
  constexpr int kKeyHold = 70;
  Engine().keyHold.store(kKeyHold);
  client_.MovePointer(640, 360);
  const auto start = std::chrono::steady_clock::now();
  ClickAtCursor(MouseLeft, 2);
  const std::vector<SeenInput>& seen = recorder_.WaitFor(4);
  EXPECT_THAT(test::MsSince(start), Ge(60));
  ASSERT_THAT(test::Describe(seen), ElementsAre(Button('+', 1), Button('-', 1), Button('+', 1), Button('-', 1)));
  // Four events have three gaps: a hold, the pause between the clicks and another hold.
  for (size_t i = 0; i < 3; ++i) EXPECT_THAT(Gap(seen[i], seen[i + 1]), Ge(kKeyHold)) << i;
  for (const SeenInput& input : seen) {
    EXPECT_EQ(input.x, 640);
    EXPECT_EQ(input.y, 360);
  }
}

TEST_F(ClickAtCursorTest, ACountBelowOneClicksNothing) {
  ClickAtCursor(MouseLeft, 0);
  ClickAtCursor(MouseLeft, -2);
  // X numbers the right button 3, so a left click sent by the calls above would show up as button
  // 1.
  ClickAtCursor(MouseRight, 1);
  EXPECT_THAT(test::Describe(recorder_.WaitFor(2)), ElementsAre(Button('+', 3), Button('-', 3)));
  // A click started after all of them comes after anything they could still send.
  ClickAtCursor(MouseMiddle, 1);
  EXPECT_THAT(test::Describe(recorder_.WaitFor(4)),
              ElementsAre(Button('+', 3), Button('-', 3), Button('+', 2), Button('-', 2)));
}

TEST_F(ClickAtCursorTest, WithSwappedButtonsALeftClickIsAPrimaryClick) {
  SwapButtons();
  ClickAtCursor(MouseLeft, 1);
  EXPECT_THAT(test::Describe(recorder_.WaitFor(2)), ElementsAre(Button('+', 1), Button('-', 1)));
}

TEST_F(ClickAtCursorTest, HidesTheScreenGridFirst) {
  ASSERT_TRUE(OpenEngineDisplay());
  CreateEngineWindows();
  MoveEngineWindow(EngineWindow::Overlay, 0, 0, 800, 600);
  ShowEngineWindow(EngineWindow::Overlay);
  Engine().gridVisible = true;
  // The grid has to be on screen first, or the later check that it is gone would prove nothing.
  ASSERT_TRUE(test::PumpUntil([&] { return client_.WindowsOfClass("RadialOverlayGrid").at(0).mapped; }));

  client_.MovePointer(100, 100);
  ClickAtCursor(MouseLeft, 1);
  // Already true when the call returns, while the window itself disappears once its events have
  // been pumped.
  EXPECT_FALSE(Engine().gridVisible);
  EXPECT_TRUE(test::PumpUntil([&] { return !client_.WindowsOfClass("RadialOverlayGrid").at(0).mapped; }));
  EXPECT_THAT(test::Describe(recorder_.WaitFor(2)), ElementsAre(Button('+', 1), Button('-', 1)));
}

}  // namespace
}  // namespace virelo
