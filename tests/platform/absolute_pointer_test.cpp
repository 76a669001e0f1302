// Pointers with absolute axes on a real X server (Xorg, whose test input driver can make them,
// unlike Xvfb): held with the wheel, their motion never moves the virtual cursor, while a relative
// mouse beside them steers and their press still chooses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/config/text.h"
#include "engine/core/control_api.h"
#include "engine/core/engine_state.h"
#include "engine/platform/screen.h"
#include "tests/support/engine_settle.h"
#include "tests/support/engine_start.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_test_client.h"
#include "tests/support/xorg_server.h"

namespace virelo {
namespace {

class AbsolutePointerTest : public ::testing::Test {
 protected:
  AbsolutePointerTest() {
    Engine().configFolder = FromUtf8(folder_.path());
    setenv("XDG_RUNTIME_DIR", folder_.path().c_str(), 1);
    test::WriteFile(folder_.path() + "/config.json", R"({"gazeEnabled": false, "voiceEnabled": false})");
    test::WriteFile(folder_.path() + "/default.json", R"({"wheels":[{"name":"","actions":[{},{},{},{}]}]})");
    client_.MovePointer(960, 540);
  }
  WheelView& view() { return Engine().wheelView; }

  test::XorgServer xorg_{{{"mouse", false}, {"tablet", true}}};
  test::ScopedDisplay display_{xorg_};
  test::TempFolder folder_;
  test::XTestClient client_{xorg_.display()};
};

TEST_F(AbsolutePointerTest, ATabletPluggedInMeanwhileIsHeldButOnlyTheMouseSteers) {
  ASSERT_TRUE(xorg_.SetPointerEnabled("tablet", false));
  ASSERT_TRUE(test::StartEngine());
  OverlayToggleWheel();
  ASSERT_TRUE(test::PumpUntil([&] { return client_.WindowsOfClass("RadialOverlayWheel").at(0).mapped; }));
  test::InputTestPointer mouse(xorg_, "mouse");
  mouse.Move(0, -100, false);
  mouse.Sync();
  ASSERT_TRUE(test::PumpUntil([&] { return view().hoverSegment == 0; }));
  EXPECT_EQ(view().cursorY, 130);

  // The tablet comes while the wheel is shown: it is held as well, and where it points moves
  // nothing.
  ASSERT_TRUE(xorg_.SetPointerEnabled("tablet", true));
  test::SettleEngine(client_);
  test::InputTestPointer tablet(xorg_, "tablet");
  for (const auto& [x, y] : {std::pair{500.0, 300.0}, std::pair{20000.0, 9000.0}, std::pair{65000.0, 65000.0}}) {
    tablet.Move(x, y, true);
  }
  tablet.Sync();
  test::SettleEngine(client_);
  EXPECT_EQ(view().pendingDx, 0);
  EXPECT_EQ(view().pendingDy, 0);
  test::PumpFor(50);
  EXPECT_EQ(view().cursorX, 294);
  EXPECT_EQ(view().cursorY, 130);
  const std::optional<ScreenPoint> pointer = PointerPosition();
  ASSERT_TRUE(pointer);
  EXPECT_EQ(pointer->x, 960) << "the tablet is held";
  EXPECT_EQ(pointer->y, 540);

  mouse.Move(100, 0, false);
  mouse.Sync();
  ASSERT_TRUE(test::PumpUntil([&] { return view().cursorX == 394; }));

  // Its press chooses what the cursor is on.
  tablet.Button(1, true);
  tablet.Button(1, false);
  tablet.Sync();
  EXPECT_TRUE(test::PumpUntil([&] { return !OverlayIsWheelVisible(); }));
}

}  // namespace
}  // namespace virelo
