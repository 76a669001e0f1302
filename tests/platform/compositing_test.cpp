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
#include "tests/support/engine_start.h"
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
// The layers as the grid's or the labels' window shows them without one: at their straight colour
// when they cover at least half, otherwise not at all.
Rgb Cut(const Stacked& layers, Rgb below) {
  if (layers.alpha < 0.5) return below;
  const Rgb& p = layers.premultiplied;
  return {p.r / layers.alpha, p.g / layers.alpha, p.b / layers.alpha};
}
// The layers as the wheel's window shows them without one: over black, unless nearly transparent.
Rgb OverBlack(const Stacked& layers, Rgb below) {
  if (layers.alpha < 64 / 255.0) return below;
  return layers.premultiplied;
}
double Distance(Rgb a, Rgb b) { return std::hypot(a.r - b.r, a.g - b.g, a.b - b.b); }
Rgb Colour(uint32_t pixel) {
  return {static_cast<double>(pixel >> 16 & 0xFF), static_cast<double>(pixel >> 8 & 0xFF),
          static_cast<double>(pixel & 0xFF)};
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

  void StartEngine() { ASSERT_TRUE(test::StartEngine()); }
  void ShowWheel() {
    OverlayToggleWheel();
    ASSERT_TRUE(test::PumpUntil([&] { return client_.WindowsOfClass("RadialOverlayWheel").at(0).mapped; }));
  }
  // The desktop shows about that colour at the point, within the time; returns what it shows.
  Rgb ExpectShown(int x, int y, Rgb expected, const std::string& what, double tolerance = 2) {
    uint32_t pixel = 0;
    EXPECT_TRUE(test::PumpUntil([&] { return Near(pixel = test::ScreenPixel(client_.connection(), x, y), expected, tolerance); }))
        << what << " at " << x << "," << y << ": " << Describe(pixel) << ", expected " << expected.r << " "
        << expected.g << " " << expected.b;
    return Colour(pixel);
  }
  Rgb ExpectOnWheel(decltype(kInTheHole) point, Rgb expected, const std::string& what) {
    return ExpectShown(kWheelLeft + point.x, kWheelTop + point.y, expected, what);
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
  // What a pixel of those layers of the grid or the labels looks like on this desktop, over the
  // backdrop; and one of the wheel.
  static Rgb Shown(std::initializer_list<Layer> layers) {
    return Compositing() ? Blended(Stack(layers), kBackdrop) : Cut(Stack(layers), kBackdrop);
  }
  static Rgb ShownOnWheel(std::initializer_list<Layer> layers, Rgb below = kBackdrop) {
    return Compositing() ? Blended(Stack(layers), below) : OverBlack(Stack(layers), below);
  }
  std::unique_ptr<test::CompositingManager> compositor_;
};

TEST_P(BothDesktopsTest, TheWheelShowsItsSegmentsAndNoBoxAroundThem) {
  StartEngine();
  ShowWheel();
  ExpectOnWheel(kInSegment0, ShownOnWheel({{kRed, 135}}), "segment 0");
  ExpectOnWheel(kInSegment2, ShownOnWheel({{kGreen, 135}}), "segment 2");
  ExpectOnWheel(kOutsideTheRing, kBackdrop, "outside the ring");
  ExpectOnWheel(kBelowTheRing, kBackdrop, "below the ring");
  ExpectOnWheel(kInTheHole, kBackdrop, "the centre hole");

  // The highlighted segment is opaque on both; the shape follows each frame, here the cursor
  // put over the hole and taken away again.
  MoveVirtualCursor(kInSegment2.x + 10, kInSegment2.y + 5);
  ExpectOnWheel(kInSegment2, kGreen, "the highlighted segment 2");
  MoveVirtualCursor(kInTheHole.x - 2, kInTheHole.y - 10);
  ExpectOnWheel(kInTheHole, kWhite, "the cursor in the hole");
  ExpectOnWheel(kInSegment2, ShownOnWheel({{kGreen, 135}}), "segment 2");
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

// The wheel's name stands in the hole, over whatever the desktop shows there.
TEST_P(BothDesktopsTest, TheWheelsNameCanBeReadOverWhiteAndOverBlack) {
  test::WriteFile(folder_.path() + "/default.json",
                  R"({"wheels":[{"name":"Koło","actions":[{"name":""},{"name":""}]}]})");
  StartEngine();
  xcb_connection_t* c = client_.connection();
  for (const uint32_t desktop : {0xFFFFFFu, 0x000000u}) {
    const xcb_window_t cover = client_.CreateRecordingWindow(0, 0, 1920, 1080, desktop);
    ShowWheel();
    // The highlight on screen tells that this frame is there in full, the cursor out of the hole.
    MoveVirtualCursor(450, 330);
    ExpectOnWheel({400, 120}, kSegmentColour, "the highlighted segment");
    // Pixels of the name's box, inside the hole, that stand well apart from the desktop.
    int standingOut = 0;
    for (const uint32_t pixel : test::ScreenPixels(c, kWheelLeft + 258, kWheelTop + 232, 72, 18)) {
      if (Distance(Colour(pixel), Colour(desktop)) >= 160) ++standingOut;
    }
    EXPECT_GE(standingOut, 20) << "over " << std::hex << desktop;
    OverlayToggleWheel();
    xcb_unmap_window(c, cover);
    client_.Sync();
  }
}

INSTANTIATE_TEST_SUITE_P(Desktops, BothDesktopsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "WithXcompmgr" : "WithoutCompositor";
                         });

TEST_F(DesktopTest, ACompositorThatComesAndGoesSwitchesTheShownWheel) {
  StartEngine();
  ShowWheel();
  const Rgb redOverBlack = OverBlack(Stack({{kRed, 135}}), kBackdrop);
  ExpectOnWheel(kInSegment0, redOverBlack, "segment 0 without a compositor");

  const Rgb blendedRed = Blended(Stack({{kRed, 135}}), kBackdrop);
  auto compositor = std::make_unique<test::CompositingManager>(xvfb_.display());
  ExpectOnWheel(kInSegment0, blendedRed, "segment 0 once a compositor runs");
  MoveVirtualCursor(kInSegment2.x + 10, kInSegment2.y + 5);
  ExpectOnWheel(kInSegment2, kGreen, "segment 2 highlighted in the next frame");
  ExpectOnWheel(kInSegment0, blendedRed, "segment 0 in the next frame");
  ExpectOnWheel(kInTheHole, kBackdrop, "the hole in the next frame");

  compositor->Stop();
  ExpectOnWheel(kInSegment0, redOverBlack, "segment 0 once the compositor left");
  MoveVirtualCursor(294, 230);
  ExpectOnWheel(kInSegment2, OverBlack(Stack({{kGreen, 135}}), kBackdrop), "segment 2 in the next frame");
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

// Two wheels, so that the arrows show; segments of the default colour, red, a dark and a light
// colour, without names.
constexpr const char* kColouredWheels =
    R"({"wheels":[{"name":"","actions":[{"name":"","color":"#3498DB"},{"name":"","color":"#E74C3C"},)"
    R"({"name":"","color":"#2C3E50"},{"name":"","color":"#ECF0F1"}]},{"name":"","actions":[{"name":""}]}]})";
constexpr Rgb kMidGrey{0x80, 0x80, 0x80}, kDark{0x2C, 0x3E, 0x50}, kLight{0xEC, 0xF0, 0xF1};

// Without a compositing manager every state of the wheel must still show apart from the others:
// by at least a quarter of the colour distance that a compositing manager gives them over a
// mid-grey desktop.
class WheelStatesTest : public DesktopTest {
 protected:
  struct Difference {
    std::string what;
    double distance;
  };
  // Each state against the one it must be told from, read from the screen.
  std::vector<Difference> Differences(bool compositing) {
    const auto shown = [&](std::initializer_list<Layer> layers) {
      return compositing ? Blended(Stack(layers), kMidGrey) : OverBlack(Stack(layers), kMidGrey);
    };
    std::vector<Difference> differences;
    // A point of each segment on its bisector, and a place for the cursor nearer the centre.
    const struct {
      Rgb colour;
      decltype(kInTheHole) point, cursor;
    } segments[] = {{kSegmentColour, {428, 96}, {379, 145}},
                    {kRed, {428, 364}, {379, 315}},
                    {kDark, {160, 364}, {209, 315}},
                    {kLight, {160, 96}, {209, 145}}};
    for (size_t i = 0; i < std::size(segments); ++i) {
      const std::string what = "segment " + std::to_string(i);
      MoveVirtualCursor(294, 230);
      const Rgb normal = ExpectOnWheel(segments[i].point, shown({{segments[i].colour, 135}}), what);
      MoveVirtualCursor(segments[i].cursor.x, segments[i].cursor.y);
      const Rgb lit = ExpectOnWheel(segments[i].point, shown({{segments[i].colour, 255}}), what + " highlighted");
      differences.push_back({what, Distance(normal, lit)});
    }
    const struct {
      decltype(kInTheHole) point, cursor;
    } arrows[] = {{{32, 264}, {15, 190}}, {{556, 264}, {540, 190}}};
    for (size_t k = 0; k < std::size(arrows); ++k) {
      const std::string what = "arrow " + std::to_string(k);
      MoveVirtualCursor(294, 230);
      const Rgb normal = ExpectOnWheel(arrows[k].point, shown({{kSegmentColour, 135}}), what);
      MoveVirtualCursor(arrows[k].cursor.x, arrows[k].cursor.y);
      const Rgb lit = ExpectOnWheel(arrows[k].point, shown({{kSegmentColour, 255}}), what + " highlighted");
      differences.push_back({what, Distance(normal, lit)});
    }
    // A dwell half way round, in the hole: the ring's left half is its background, the right
    // half the progress over it.
    Engine().wheelView.dwellProgress = 0.5f;
    MoveVirtualCursor(294, 256);
    const Rgb ring = ExpectOnWheel({277, 256}, shown({{kWhite, 90}}), "the dwell ring");
    const Rgb progress = ExpectOnWheel({311, 256}, shown({{kWhite, 90}, {kWhite, 235}}), "the dwell progress");
    Engine().wheelView.dwellProgress = 0;
    differences.push_back({"the dwell ring against the hole", Distance(ring, kMidGrey)});
    differences.push_back({"the dwell progress against the ring", Distance(progress, ring)});
    return differences;
  }
};

TEST_F(WheelStatesTest, EveryStateShowsWithoutACompositorAsWellAsAQuarterOfWithOne) {
  test::WriteFile(folder_.path() + "/default.json", kColouredWheels);
  client_.CreateRecordingWindow(0, 0, 1920, 1080, 0x808080);
  StartEngine();
  ShowWheel();
  const std::vector<Difference> cut = Differences(false);
  const test::CompositingManager compositor(xvfb_.display());
  const std::vector<Difference> blended = Differences(true);
  ASSERT_EQ(cut.size(), blended.size());
  for (size_t i = 0; i < cut.size(); ++i) {
    EXPECT_GE(cut[i].distance, 0.25 * blended[i].distance)
        << cut[i].what << ": " << cut[i].distance << " without, " << blended[i].distance << " with a compositor";
  }
}

class DesktopWithoutSharedMemoryTest : public DesktopTest {
 protected:
  DesktopWithoutSharedMemoryTest() : DesktopTest({"-extension", "MIT-SHM"}) {}
};

TEST_F(DesktopWithoutSharedMemoryTest, TheWheelIsStillCutToItsOpaquePixels) {
  StartEngine();
  ShowWheel();
  ExpectOnWheel(kInSegment0, OverBlack(Stack({{kRed, 135}}), kBackdrop), "segment 0");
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

// Grids of more colours than are kept each show in their own: a new one is drawn into the pixmap
// that a dropped one left, and one shown again from what is kept is the one of its colour.
TEST_F(DesktopTest, GridsOfMoreColoursThanAreKeptEachShowInTheirOwn) {
  const test::CompositingManager compositor(xvfb_.display());
  StartEngine();
  const auto colour = [](int i) { return Rgb{25.0 * i, 255 - 25.0 * i, i % 2 == 0 ? 0.0 : 255.0}; };
  for (const int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 0}) {
    const Rgb rgb = colour(i);
    Engine().settings.segmentColor = static_cast<uint32_t>(rgb.b) << 16 | static_cast<uint32_t>(rgb.g) << 8 |
                                     static_cast<uint32_t>(rgb.r);
    HubHandleMessage(WM_OVERLAY_COMMAND, CmdShowGrid, 0);
    ASSERT_TRUE(test::PumpUntil([&] { return client_.WindowsOfClass("RadialOverlayGrid").at(0).mapped; }));
    ExpectShown(100, 60, Blended(Stack({{rgb, 28}}), kBackdrop), "inside cell 1 of grid " + std::to_string(i));
    HubHandleMessage(WM_OVERLAY_COMMAND, CmdHideGrid, 0);
    ASSERT_TRUE(test::PumpUntil([&] { return !client_.WindowsOfClass("RadialOverlayGrid").at(0).mapped; }));
  }
}

// Each overlay is shown in a window of the depth the desktop calls for when it is shown: the
// root's 24 bits without a compositing manager, 32 with alpha while one runs, here one started
// and stopped after the engine, the overlays hidden meanwhile.
TEST_F(DesktopTest, EachOverlayShowsRightOnADesktopThatGainsAndLosesACompositor) {
  StartEngine();
  const Layer fill{kSegmentColour, 28};
  const auto labels = [] {
    Engine().scanBusy = true;
    auto result = std::make_unique<ScanResult>();
    result->area = {0, 0, 1920, 1080};
    result->generation = Engine().scanGeneration;
    result->elements = {{200, 200, 400, 260}};
    TakeScanResult(std::move(result));
  };
  const struct {
    const char* className;
    void (*show)();
    void (*hide)();
    int x, y;
    std::initializer_list<Layer> layers;
    bool onWheel;
  } overlays[] = {
      {"RadialOverlayWheel", [] { OverlayToggleWheel(); }, [] { OverlayToggleWheel(); }, kWheelLeft + kInSegment0.x,
       kWheelTop + kInSegment0.y, {{kRed, 135}}, true},
      {"RadialOverlayGrid", [] { HubHandleMessage(WM_OVERLAY_COMMAND, CmdShowGrid, 0); },
       [] { HubHandleMessage(WM_OVERLAY_COMMAND, CmdHideGrid, 0); }, 480, 60, {{kWhite, 190}, fill, {kWhite, 190}},
       false},
      {"RadialOverlayGrid", labels, HideElementLabels, 200, 240, {{kSegmentColour, 22}, {kSegmentColour, 215}},
       false},
  };
  // The one window of the class, mapped or not, of the depth; a window made again in another
  // depth is briefly not there.
  const auto is = [&](const char* className, bool mapped, int depth) {
    const std::vector<test::WindowFacts> windows = client_.WindowsOfClass(className);
    return windows.size() == 1 && windows[0].mapped == mapped && (depth == 0 || windows[0].depth == depth);
  };
  std::unique_ptr<test::CompositingManager> compositor;
  for (const bool compositing : {false, true, false}) {
    if (compositing) {
      compositor = std::make_unique<test::CompositingManager>(xvfb_.display());
    } else {
      compositor.reset();
    }
    const std::string desktop = compositing ? " with a compositor" : " without one";
    for (const auto& overlay : overlays) {
      overlay.show();
      // A show that comes before the engine has heard of the change is put right once it has.
      EXPECT_TRUE(test::PumpUntil([&] { return is(overlay.className, true, compositing ? 32 : 24); }))
          << overlay.className << desktop;
      const Stacked layers = Stack(overlay.layers);
      const Rgb expected = compositing      ? Blended(layers, kBackdrop)
                           : overlay.onWheel ? OverBlack(layers, kBackdrop)
                                             : Cut(layers, kBackdrop);
      ExpectShown(overlay.x, overlay.y, expected, overlay.className + desktop, 3);
      overlay.hide();
      ASSERT_TRUE(test::PumpUntil([&] { return is(overlay.className, false, 0); }));
    }
  }
}

}  // namespace
}  // namespace virelo
