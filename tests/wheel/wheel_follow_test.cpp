// The wheel that follows the real pointer, as a head tracker or an on-screen pointer tool moves
// it through synthetic input: the pointer stays free, its place over the wheel is the virtual
// cursor, resting chooses by dwell and a click on a segment chooses it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/control_api.h"
#include "engine/core/engine_state.h"
#include "engine/platform/screen.h"
#include "tests/input/input_fixture.h"
#include "tests/support/engine_start.h"
#include "tests/support/physical_mouse.h"

namespace virelo {
namespace {

constexpr xcb_keysym_t kKeysymA = 0x61, kKeysymB = 0x62;

class WheelFollowTest : public test::InputTest {
 protected:
  void Start(int dwell) {
    WriteProgramFile("config.json", R"({"gazeEnabled": false, "voiceEnabled": false, "sendDelay": 50, )"
                                    R"("wheelFollowsPointer": true, "gazeDwell": )" +
                                        std::to_string(dwell) + "}");
    WriteProgramFile("default.json", R"({"wheels":[{"name":"","actions":[{"key":"a"},{"key":"b"},{},{}]}]})");
    client_.MovePointer(960, 540);
    ASSERT_TRUE(test::StartEngine());
    OverlayToggleWheel();
    ASSERT_TRUE(test::PumpUntil([&] { return client_.WindowsOfClass("RadialOverlayWheel").at(0).mapped; }));
  }
  // As a pointer tool does it: synthetic input from another program.
  static void XdoTool(const std::string& arguments) {
    ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
  }
  WheelView& view() { return Engine().wheelView; }
  // The keys a chosen function pressed; a release of the choosing click may reach the window below
  // once the wheel has gone.
  std::vector<std::string> KeysSeen(size_t count) {
    std::vector<std::string> seen;
    EXPECT_TRUE(test::PumpUntil([&] {
      seen = test::Describe(recorder_.ReadFor(10));
      std::erase(seen, "-b1");
      return seen.size() >= count;
    }));
    return seen;
  }

  // The wheel is centred on the 1920 x 1080 monitor, with its centre under the pointer at first.
  static constexpr int kCentreX = 960, kCentreY = 540;
  test::PhysicalMouse mouse_{xvfb_.display()};
};

TEST_F(WheelFollowTest, ThePointerStaysFreeAndRestingOnASegmentChoosesIt) {
  Start(400);
  EXPECT_EQ(view().cursorX, 294);
  EXPECT_EQ(view().cursorY, 230);
  XdoTool("mousemove " + std::to_string(kCentreX + 100) + " " + std::to_string(kCentreY + 100));
  ASSERT_TRUE(test::PumpUntil([&] { return view().hoverSegment == 1; }));
  EXPECT_EQ(view().cursorX, 394);
  EXPECT_EQ(view().cursorY, 330);
  const std::optional<ScreenPoint> pointer = PointerPosition();
  ASSERT_TRUE(pointer);
  EXPECT_EQ(pointer->x, kCentreX + 100) << "the pointer is not held";

  // Resting there: the dwell chooses segment 1, which presses b.
  ASSERT_TRUE(test::PumpUntil([&] { return !OverlayIsWheelVisible(); }));
  EXPECT_EQ(KeysSeen(2), (std::vector<std::string>{Key('+', kKeysymB), Key('-', kKeysymB)}));
}

TEST_F(WheelFollowTest, AnyMotionSteersAndAClickOnASegmentChoosesIt) {
  Start(0);
  XdoTool("mousemove " + std::to_string(kCentreX + 100) + " " + std::to_string(kCentreY - 100));
  ASSERT_TRUE(test::PumpUntil([&] { return view().hoverSegment == 0; }));
  // The mouse itself moves the free pointer, and so the cursor.
  mouse_.Move(0, 200);
  ASSERT_TRUE(test::PumpUntil([&] { return view().hoverSegment == 1; }));
  mouse_.Move(0, -200);
  ASSERT_TRUE(test::PumpUntil([&] { return view().hoverSegment == 0; }));
  // Without a dwell nothing is chosen by resting.
  test::PumpFor(100);
  EXPECT_TRUE(OverlayIsWheelVisible());

  XdoTool("click 1");
  ASSERT_TRUE(test::PumpUntil([&] { return !OverlayIsWheelVisible(); }));
  EXPECT_EQ(KeysSeen(2), (std::vector<std::string>{Key('+', kKeysymA), Key('-', kKeysymA)}));
}

}  // namespace
}  // namespace virelo
