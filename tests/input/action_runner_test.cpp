/*
 * Plays functions through RunAction and compares what a recorder on the same desktop receives,
 * both in order and in time. RunAction returns while the run is still playing, so the tests wait
 * for a known number of events before they check anything. Times are checked as lower bounds,
 * because a busy machine can make a pause longer but not shorter. The key hold time is engine
 * state shared with the runs, so a test that depends on it stores its value before starting one.
 */
#include "engine/input/action_runner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/input/click_at_cursor.h"
#include "engine/platform/windows.h"
#include "tests/input/input_fixture.h"
#include "tests/support/wait_for.h"

namespace virelo {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Ge;
using test::Function;
using test::Gap;
using test::KeyStep;
using test::SeenInput;

class ActionRunnerTest : public test::InputTest {};

TEST_F(ActionRunnerTest, AClickStepClicksAtLeastOnceWithKeyHoldForEachHoldAndPause) {
  constexpr int kKeyHold = 80;
  Engine().keyHold.store(kKeyHold);
  const struct {
    // Zero and negative values still click once; from one upwards the value is the number of
    // clicks.
    int value, clicks;
  } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // A new recorder starts with an empty list, so the events of the previous case do not count
    // here.
    test::InputRecorder recorder = NewRecorder();
    // The click of b marks the end: one click of a too many would arrive before it and break the
    // comparison.
    RunAction(Function({KeyStep(u"a", StepClick, c.value), KeyStep(u"b", StepClick)}, 0), 0);

    std::vector<std::string> expected;
    for (int i = 0; i < c.clicks; ++i) {
      expected.push_back(Key('+', 'a'));
      expected.push_back(Key('-', 'a'));
    }
    expected.insert(expected.end(), {Key('+', 'b'), Key('-', 'b')});
    const std::vector<SeenInput>& seen = recorder.WaitFor(expected.size());
    ASSERT_THAT(test::Describe(seen), ElementsAreArray(expected));
    // Covers holds and the pauses between clicks alike. Three clicks make six events, so i runs
    // from 0 to 4; the step to b is left out because the function's own delay is 0.
    for (size_t i = 0; i + 1 < static_cast<size_t>(2 * c.clicks); ++i) {
      EXPECT_THAT(Gap(seen[i], seen[i + 1]), Ge(kKeyHold)) << i;
    }
  }
}

TEST_F(ActionRunnerTest, AHoldStepReleasesAfterItsValueOrLeavesTheKeyDown) {
  // The click of c shows that the run went on after b, whose release would otherwise have to
  // appear before it.
  RunAction(Function({KeyStep(u"a", StepHold, 500), KeyStep(u"b", StepHold, 0), KeyStep(u"c", StepClick)}, 0), 0);
  const std::vector<SeenInput>& seen = recorder_.WaitFor(5);
  ASSERT_THAT(test::Describe(seen),
              ElementsAre(Key('+', 'a'), Key('-', 'a'), Key('+', 'b'), Key('+', 'c'), Key('-', 'c')));
  EXPECT_THAT(Gap(seen[0], seen[1]), Ge(500));
  EXPECT_TRUE(recorder_.KeyIsDown(client_.KeycodeOf('b')));
  EXPECT_FALSE(recorder_.KeyIsDown(client_.KeycodeOf('a')));
}

TEST_F(ActionRunnerTest, HoldClickReleaseKeepsTheFunctionsDelayBetweenSteps) {
  constexpr int kDelay = 150, kKeyHold = 70;
  Engine().keyHold.store(kKeyHold);
  RunAction(Function({KeyStep(u"x", StepHold, 0), KeyStep(u"lmb", StepClick), KeyStep(u"x", StepRelease)}, kDelay),
            0);
  const std::vector<SeenInput>& seen = recorder_.WaitFor(4);
  ASSERT_THAT(test::Describe(seen), ElementsAre(Key('+', 'x'), Button('+', 1), Button('-', 1), Key('-', 'x')));
  EXPECT_THAT(Gap(seen[0], seen[1]), Ge(kDelay));
  EXPECT_THAT(Gap(seen[1], seen[2]), Ge(kKeyHold));
  EXPECT_THAT(Gap(seen[2], seen[3]), Ge(kDelay));
}

TEST_F(ActionRunnerTest, WithoutADelayTheFirstStepWaitsOnlyForTheInitialDelay) {
  const auto start = std::chrono::steady_clock::now();
  RunAction(Function({KeyStep(u"a", StepClick), KeyStep(u"b", StepClick)}, 0), 200);
  EXPECT_THAT(test::Describe(recorder_.WaitFor(4)), ElementsAre(Key('+', 'a'), Key('-', 'a'), Key('+', 'b'), Key('-', 'b')));
  // There is no event to measure the initial delay from, so the time is taken on this process's
  // clock from before the call.
  EXPECT_THAT(test::MsSince(start), Ge(200));
}

TEST_F(ActionRunnerTest, AStepWithoutAKeyStillTakesItsTime) {
  constexpr int kKeyHold = 100, kDelay = 50, kHold = 300;
  Engine().keyHold.store(kKeyHold);
  const auto start = std::chrono::steady_clock::now();
  RunAction(Function({KeyStep(u"", StepClick), KeyStep(u"", StepHold, kHold), KeyStep(u"a", StepClick)}, kDelay), 0);
  EXPECT_THAT(test::Describe(recorder_.WaitFor(2)), ElementsAre(Key('+', 'a'), Key('-', 'a')));
  // 100 + 50 + 300 + 50 + 100 = 600 ms: two steps without a key, a delay after each, and the hold
  // of a, whose release is the last event waited for.
  EXPECT_THAT(test::MsSince(start), Ge(kKeyHold + kDelay + kHold + kDelay + kKeyHold));
}

TEST_F(ActionRunnerTest, TwoRunsStartedTenMillisecondsApartOverlap) {
  RunAction(Function({KeyStep(u"a", StepHold, 1000)}, 0), 0);
  // Makes sure that a is pressed first. Its hold of 1000 ms leaves ample room for b, whereas runs
  // played one after the other would release a before b is pressed.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  RunAction(Function({KeyStep(u"b", StepClick)}, 0), 0);
  EXPECT_THAT(test::Describe(recorder_.WaitFor(4)), ElementsAre(Key('+', 'a'), Key('+', 'b'), Key('-', 'b'), Key('-', 'a')));
}

TEST_F(ActionRunnerTest, ARunPlaysItsOwnCopyOfTheFunction) {
  {
    Action action = Function({KeyStep(u"a", StepClick)}, 0);
    // The initial delay leaves time to change the action and let it go out of scope before the
    // first step is played.
    RunAction(action, 100);
    action.steps[0] = KeyStep(u"b", StepClick);
  }
  EXPECT_THAT(test::Describe(recorder_.WaitFor(2)), ElementsAre(Key('+', 'a'), Key('-', 'a')));
}

TEST_F(ActionRunnerTest, ARunReadsKeyHoldAsItGoes) {
  Engine().keyHold.store(300);
  RunAction(Function({KeyStep(u"a", StepClick, 2)}, 0), 0);
  // With a hold of 300 ms the first release is followed by a pause of about 300 ms, and the new
  // value has to be stored within it.
  ASSERT_GE(recorder_.WaitFor(2).size(), 2u);
  // The pause before the second press has begun by now; its hold has not.
  Engine().keyHold.store(600);
  const std::vector<SeenInput>& seen = recorder_.WaitFor(4);
  ASSERT_THAT(test::Describe(seen), ElementsAre(Key('+', 'a'), Key('-', 'a'), Key('+', 'a'), Key('-', 'a')));
  EXPECT_THAT(Gap(seen[2], seen[3]), Ge(600));
}

TEST_F(ActionRunnerTest, PastTheCapANewRunIsRefusedWithOneWarningAndPressesNothing) {
  // Each run holds a key of its own, so that every release counts; none of them repeats (the X
  // server repeats held keys, Windows repeats no injected one).
#ifndef _WIN32
  const uint32_t repeatOff = XCB_AUTO_REPEAT_MODE_OFF;
  xcb_change_keyboard_control(client_.connection(), XCB_KB_AUTO_REPEAT_MODE, &repeatOff);
  // Requests wait in the connection's buffer until they are flushed, and repeat has to be off
  // before the first key goes down.
  xcb_flush(client_.connection());
#endif
  std::vector<std::string> pressed;
  for (int i = 0; i < kMaxLiveActionRuns; ++i) {
    // With a cap of 16 the held keys are a to p, so y and z stay free for the runs below.
    const char16_t key[] = {static_cast<char16_t>(u'a' + i), 0};
    ASSERT_TRUE(RunAction(Function({KeyStep(key, StepHold, 1500)}, 0), 0));
    pressed.push_back(Key('+', 'a' + i));
  }
  // The runs play side by side, so their presses may arrive in any order. Seeing them all also
  // proves that the cap is reached before the next run is tried.
  ASSERT_THAT(test::Describe(recorder_.WaitFor(pressed.size())), ::testing::UnorderedElementsAreArray(pressed));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(RunAction(Function({KeyStep(u"z", StepClick)}, 0), 0));
  EXPECT_FALSE(RunAction(Function({KeyStep(u"z", StepClick)}, 0), 0));
  // A click at the pointer (a command, the grid, a label) is a run like any other.
  client_.MovePointer(640, 360);
  // Gives no result to check; that it was refused shows in the missing button press at the end.
  ClickAtCursor(MouseLeft, 1);
  const std::string warned = testing::internal::GetCapturedStderr();
  // Compared whole, so three refusals must have produced the message exactly once.
  EXPECT_EQ(warned,
            "Virelo: Działa już 16 funkcji naraz (to górna granica). Kolejne nie są uruchamiane, dopóki któraś się "
            "nie skończy.\n");

  // Once the held runs end there is room again; the refused ones never pressed anything.
  ASSERT_TRUE(test::WaitFor([] { return LiveActionRuns() == 0; }));
  ASSERT_TRUE(RunAction(Function({KeyStep(u"y", StepClick)}, 0), 0));
  // Sixteen presses, sixteen releases and the two events of y make 34, with y last.
  const std::vector<std::string> seen = test::Describe(recorder_.WaitFor(2 * pressed.size() + 2));
  EXPECT_THAT(seen, ::testing::Not(::testing::Contains(Key('+', 'z'))));
  EXPECT_THAT(seen, ::testing::Not(::testing::Contains(Button('+', 1))));
  EXPECT_THAT(std::vector<std::string>(seen.end() - 2, seen.end()), ElementsAre(Key('+', 'y'), Key('-', 'y')));
}

}  // namespace
}  // namespace virelo
