// The overlays as the desktop shows them, read back from the root window: with a compositing
// manager blended onto what lies below, without one cut to their opaque pixels at full colour.
#include <gtest/gtest.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/config/text.h"
#include "engine/core/control_api.h"
#include "engine/core/engine_state.h"
#include "engine/core/hub.h"
#include "engine/core/messages.h"
#include "engine/pointing/element_labels.h"
#include "engine/wheel/wheel_hit.h"
#include "engine/wheel/wheel_view.h"
#include "tests/support/compositing_manager.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_test_client.h"
#include "tests/support/xvfb.h"

namespace virelo {
namespace {

struct Rgb {
  double r, g, b;
};
constexpr Rgb kBackdrop{0x20, 0x50, 0x80};
constexpr Rgb kRed{0xE7, 0x4C, 0x3C}, kGreen{0x2E, 0xCC, 0x71}, kSegmentColour{0x34, 0x98, 0xDB};
constexpr Rgb kWhite{255, 255, 255};

// Layers of colour and alpha (0 to 255) drawn one over the other, premultiplied, and the alpha
// they cover with together.
struct Layer {
  Rgb colour;
  double alpha;
};
struct Stacked {
  Rgb premultiplied{0, 0, 0};
  double alpha = 0;
};
Stacked Stack(std::initializer_list<Layer> layers) {
  Stacked stacked;
  for (const Layer& layer : layers) {
    const double a = layer.alpha / 255;
    stacked.premultiplied = {layer.colour.r * a + stacked.premultiplied.r * (1 - a),
                             layer.colour.g * a + stacked.premultiplied.g * (1 - a),
                             layer.colour.b * a + stacked.premultiplied.b * (1 - a)};
    stacked.alpha = a + stacked.alpha * (1 - a);
  }
  return stacked;
}
// The layers as a compositing manager blends them onto what lies below.
Rgb Blended(const Stacked& layers, Rgb below) {
  const Rgb& p = layers.premultiplied;
  const double through = 1 - layers.alpha;
  return {p.r + below.r * through, p.g + below.g * through, p.b + below.b * through};
}
// The layers as a window shows them without one: at their straight colour when they cover at
// least half, otherwise not at all.
Rgb Cut(const Stacked& layers, Rgb below) {
  if (layers.alpha < 0.5) return below;
  const Rgb& p = layers.premultiplied;
  return {p.r / layers.alpha, p.g / layers.alpha, p.b / layers.alpha};
}

std::string Describe(uint32_t pixel) {
  std::ostringstream text;
  text << std::hex << pixel;
  return text.str();
}
bool Near(uint32_t pixel, Rgb expected, double tolerance) {
  return std::abs(static_cast<double>(pixel >> 16 & 0xFF) - expected.r) <= tolerance &&
         std::abs(static_cast<double>(pixel >> 8 & 0xFF) - expected.g) <= tolerance &&
         std::abs(static_cast<double>(pixel & 0xFF) - expected.b) <= tolerance;
}

// Four coloured segments, no names: segment 0 (top right) red, 1 blue, 2 (bottom left) green.
constexpr const char* kWheels =
    R"({"wheels":[{"name":"","actions":[{"name":"","color":"#E74C3C"},{"name":"","color":"#3498DB"},)"
    R"({"name":"","color":"#2ECC71"},{"name":"","color":"#3498DB"}]}]})";

// Points of the wheel window: away from labels, outlines and the virtual cursor in the centre.
constexpr struct {
  int x, y;
} kOutsideTheRing{75, 20}, kBelowTheRing{20, 440}, kInSegment0{428, 96}, kInSegment2{160, 364}, kInTheHole{264, 230};

class DesktopTest : public ::testing::Test {
 protected:
  explicit DesktopTest(const std::vector<std::string>& xvfbArgs = {}) : xvfb_(xvfbArgs) {
    Engine().configFolder = FromUtf8(folder_.path());
    setenv("XDG_RUNTIME_DIR", folder_.path().c_str(), 1);
    test::WriteFile(folder_.path() + "/config.json", R"({"gazeEnabled": false, "voiceEnabled": false})");
    test::WriteFile(folder_.path() + "/default.json", kWheels);
    backdrop_ = client_.CreateRecordingWindow(0, 0, 1920, 1080, 0x205080);
    client_.MovePointer(960, 540);
  }

  void StartEngine() { ASSERT_TRUE(OverlayEngineStart()); }
  void ShowWheel() {
    OverlayToggleWheel();
    ASSERT_TRUE(test::PumpUntil([&] { return client_.WindowsOfClass("RadialOverlayWheel").at(0).mapped; }));
  }
  // The desktop shows about that colour at the point, within the time.
  void ExpectShown(int x, int y, Rgb expected, const char* what, double tolerance = 2) {
    uint32_t pixel = 0;
    EXPECT_TRUE(test::PumpUntil([&] { return Near(pixel = test::ScreenPixel(client_.connection(), x, y), expected, tolerance); }))
        << what << " at " << x << "," << y << ": " << Describe(pixel) << ", expected " << expected.r << " "
        << expected.g << " " << expected.b;
  }
  void ExpectOnWheel(decltype(kInTheHole) point, Rgb expected, const char* what) {
    ExpectShown(kWheelLeft + point.x, kWheelTop + point.y, expected, what);
  }
  // Draws the next frame with the virtual cursor there, and what it is over highlighted.
  static void MoveVirtualCursor(int x, int y) {
    WheelView& view = Engine().wheelView;
    view.cursorX = x;
    view.cursorY = y;
    view.hoverSegment = HitSegment(x, y);
    view.hoverArrow = HitArrow(x, y);
    DrawWheel();
  }
  // Whether some pixel of the desktop's rectangle is about white.
  bool WhiteWithin(int x, int y, int width, int height) {
    for (const uint32_t pixel : test::ScreenPixels(client_.connection(), x, y, width, height)) {
      if (Near(pixel, kWhite, 20)) return true;
    }
    return false;
  }
  // A click at the point reaches the backdrop window below the overlays.
  bool ClickReachesTheBackdrop(int x, int y) {
    client_.MovePointer(x, y);
    client_.FakeButton(1, true);
    client_.FakeButton(1, false);
    return client_.ReadEventsUntil([&](const xcb_generic_event_t* event) {
      const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
      return (event->response_type & 0x7F) == XCB_BUTTON_PRESS && press->event == backdrop_;
    });
  }

  // The wheel's place on the one 1920 x 1080 monitor.
  static constexpr int kWheelLeft = (1920 - 588) / 2, kWheelTop = (1080 - 460) / 2;

  test::XvfbServer xvfb_;
  test::ScopedDisplay display_{xvfb_};
  test::TempFolder folder_;
  test::XTestClient client_{xvfb_.display()};
  xcb_window_t backdrop_ = XCB_WINDOW_NONE;
};

// Each case on a desktop without a compositing manager and on one with xcompmgr, started before
// the engine.
class BothDesktopsTest : public DesktopTest, public ::testing::WithParamInterface<bool> {
 protected:
  BothDesktopsTest() {
    if (Compositing()) compositor_ = std::make_unique<test::CompositingManager>(xvfb_.display());
  }
  static bool Compositing() { return GetParam(); }
  // What a pixel of those layers looks like on this desktop, over the backdrop.
  static Rgb Shown(std::initializer_list<Layer> layers) {
    return Compositing() ? Blended(Stack(layers), kBackdrop) : Cut(Stack(layers), kBackdrop);
  }
  std::unique_ptr<test::CompositingManager> compositor_;
};

TEST_P(BothDesktopsTest, TheWheelShowsItsSegmentsAndNoBoxAroundThem) {
  StartEngine();
  ShowWheel();
  ExpectOnWheel(kInSegment0, Shown({{kRed, 135}}), "segment 0");
  ExpectOnWheel(kInSegment2, Shown({{kGreen, 135}}), "segment 2");
  ExpectOnWheel(kOutsideTheRing, kBackdrop, "outside the ring");
  ExpectOnWheel(kBelowTheRing, kBackdrop, "below the ring");
  ExpectOnWheel(kInTheHole, kBackdrop, "the centre hole");

  // The highlighted segment is opaque on both; the shape follows each frame, here the cursor
  // put over the hole and taken away again.
  MoveVirtualCursor(kInSegment2.x + 10, kInSegment2.y + 5);
  ExpectOnWheel(kInSegment2, kGreen, "the highlighted segment 2");
  MoveVirtualCursor(kInTheHole.x - 2, kInTheHole.y - 10);
  ExpectOnWheel(kInTheHole, kWhite, "the cursor in the hole");
  ExpectOnWheel(kInSegment2, Shown({{kGreen, 135}}), "segment 2");
  MoveVirtualCursor(294, 230);
  ExpectOnWheel(kInTheHole, kBackdrop, "the hole after the cursor left");
}

TEST_P(BothDesktopsTest, TheGridShowsOutlinesAndNumbersAndLetsClicksThrough) {
  StartEngine();
  HubHandleMessage(WM_OVERLAY_COMMAND, CmdShowGrid, 0);
  ASSERT_TRUE(test::PumpUntil([&] { return client_.WindowsOfClass("RadialOverlayGrid").at(0).mapped; }));
  // On the border of cells 1 and 2: the outline of cell 1, the fill of cell 2 and its outline.
  ExpectShown(480, 60, Shown({{kWhite, 190}, {kSegmentColour, 28}, {kWhite, 190}}), "the outline", 3);
  // Inside cell 1, away from outlines and number: only the faint fill, left out without a
  // compositing manager.
  ExpectShown(100, 60, Shown({{kSegmentColour, 28}}), "inside cell 1");
  // The number of cell 1 around the middle of the cell.
  EXPECT_TRUE(WhiteWithin(225, 115, 30, 40));
  EXPECT_EQ(client_.WindowsOfClass("RadialOverlayGrid").at(0).inputShapeRectangles, 0u);
  EXPECT_TRUE(ClickReachesTheBackdrop(480, 60));
  EXPECT_TRUE(Engine().gridVisible);
}

TEST_P(BothDesktopsTest, LabelsShowOutlinesBadgesAndNumbersAndLetClicksThrough) {
  StartEngine();
  Engine().scanBusy = true;
  auto result = std::make_unique<ScanResult>();
  result->area = {0, 0, 1920, 1080};
  result->generation = Engine().scanGeneration;
  result->elements = {{200, 200, 400, 260}, {600, 300, 700, 400}};
  TakeScanResult(std::move(result));
  ASSERT_TRUE(Engine().labelsVisible);
  ExpectShown(200, 240, Shown({{kSegmentColour, 22}, {kSegmentColour, 215}}), "the outline of element 1", 3);
  ExpectShown(203, 215, Shown({{kSegmentColour, 22}, {kSegmentColour, 235}}), "the badge of element 1", 3);
  ExpectShown(300, 240, Shown({{kSegmentColour, 22}}), "inside element 1");
  EXPECT_TRUE(WhiteWithin(206, 203, 12, 13));
  EXPECT_TRUE(ClickReachesTheBackdrop(200, 240));
  EXPECT_TRUE(Engine().labelsVisible);
}

INSTANTIATE_TEST_SUITE_P(Desktops, BothDesktopsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "WithXcompmgr" : "WithoutCompositor";
                         });

TEST_F(DesktopTest, ACompositorThatComesAndGoesSwitchesTheShownWheel) {
  StartEngine();
  ShowWheel();
  ExpectOnWheel(kInSegment0, kRed, "segment 0 without a compositor");

  const Rgb blendedRed = Blended(Stack({{kRed, 135}}), kBackdrop);
  auto compositor = std::make_unique<test::CompositingManager>(xvfb_.display());
  ExpectOnWheel(kInSegment0, blendedRed, "segment 0 once a compositor runs");
  MoveVirtualCursor(kInSegment2.x + 10, kInSegment2.y + 5);
  ExpectOnWheel(kInSegment2, kGreen, "segment 2 highlighted in the next frame");
  ExpectOnWheel(kInSegment0, blendedRed, "segment 0 in the next frame");
  ExpectOnWheel(kInTheHole, kBackdrop, "the hole in the next frame");

  compositor->Stop();
  ExpectOnWheel(kInSegment0, kRed, "segment 0 once the compositor left");
  MoveVirtualCursor(294, 230);
  ExpectOnWheel(kInSegment2, kGreen, "segment 2 in the next frame");
  ExpectOnWheel(kInTheHole, kBackdrop, "the hole in the next frame");
  ExpectOnWheel(kOutsideTheRing, kBackdrop, "outside the ring in the next frame");
}

// Without a compositing manager a frame gives the window its shape only when that changed: the
// cursor moved within a segment leaves it as it was, the cursor put over the hole does not.
TEST_F(DesktopTest, TheShapeIsGivenAgainOnlyWhenItChanged) {
  StartEngine();
  ShowWheel();
  MoveVirtualCursor(kInSegment2.x + 10, kInSegment2.y + 5);
  ExpectOnWheel(kInTheHole, kBackdrop, "the hole with the cursor on segment 2");
  xcb_connection_t* c = client_.connection();
  const xcb_window_t wheel = client_.WindowsOfClass("RadialOverlayWheel").at(0).id;
  xcb_shape_select_input(c, wheel, 1);
  client_.Sync();

  MoveVirtualCursor(kInSegment2.x + 20, kInSegment2.y - 4);
  ExpectShown(kWheelLeft + kInSegment2.x + 23, kWheelTop + kInSegment2.y + 8, kWhite, "the moved cursor");
  MoveVirtualCursor(kInTheHole.x - 2, kInTheHole.y - 10);
  ExpectOnWheel(kInTheHole, kWhite, "the cursor in the hole");
  const uint8_t shapeNotify = xcb_get_extension_data(c, &xcb_shape_id)->first_event + XCB_SHAPE_NOTIFY;
  int boundingChanges = 0;
  client_.ReadEventsSoFar([&](const xcb_generic_event_t* event) {
    const auto* notify = reinterpret_cast<const xcb_shape_notify_event_t*>(event);
    if ((event->response_type & 0x7F) == shapeNotify && notify->shape_kind == XCB_SHAPE_SK_BOUNDING) ++boundingChanges;
  });
  EXPECT_EQ(boundingChanges, 1);
}

class DesktopWithoutSharedMemoryTest : public DesktopTest {
 protected:
  DesktopWithoutSharedMemoryTest() : DesktopTest({"-extension", "MIT-SHM"}) {}
};

TEST_F(DesktopWithoutSharedMemoryTest, TheWheelIsStillCutToItsOpaquePixels) {
  StartEngine();
  ShowWheel();
  ExpectOnWheel(kInSegment0, kRed, "segment 0");
  ExpectOnWheel(kOutsideTheRing, kBackdrop, "outside the ring");
  ExpectOnWheel(kInTheHole, kBackdrop, "the centre hole");
}

// The grid's picture is kept between shows; one kept from a desktop without a compositing manager
// shows blended once one runs, and cut again once it is gone.
TEST_F(DesktopTest, AKeptGridFollowsACompositorThatComesAndGoes) {
  StartEngine();
  const auto showGrid = [&] {
    HubHandleMessage(WM_OVERLAY_COMMAND, CmdShowGrid, 0);
    ASSERT_TRUE(test::PumpUntil([&] { return client_.WindowsOfClass("RadialOverlayGrid").at(0).mapped; }));
  };
  const auto hideGrid = [&] {
    HubHandleMessage(WM_OVERLAY_COMMAND, CmdHideGrid, 0);
    ASSERT_TRUE(test::PumpUntil([&] { return !client_.WindowsOfClass("RadialOverlayGrid").at(0).mapped; }));
  };
  const Layer fill{kSegmentColour, 28};
  showGrid();
  ExpectShown(100, 60, Cut(Stack({fill}), kBackdrop), "inside cell 1 without a compositor");
  hideGrid();

  auto compositor = std::make_unique<test::CompositingManager>(xvfb_.display());
  showGrid();
  ExpectShown(100, 60, Blended(Stack({fill}), kBackdrop), "inside cell 1 with a compositor");
  ExpectShown(480, 60, Blended(Stack({{kWhite, 190}, fill, {kWhite, 190}}), kBackdrop), "the outline", 3);
  hideGrid();

  compositor->Stop();
  showGrid();
  ExpectShown(100, 60, kBackdrop, "inside cell 1 once the compositor left");
  ExpectShown(480, 60, Cut(Stack({{kWhite, 190}, fill, {kWhite, 190}}), kBackdrop), "the outline once it left", 3);
}

}  // namespace
}  // namespace virelo
