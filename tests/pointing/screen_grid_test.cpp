// The screen grid of an engine in this process, on a private X server with two RandR monitors.
#include "engine/pointing/screen_grid.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>

#include "engine/config/text.h"
#include "engine/core/control_api.h"
#include "engine/core/engine_state.h"
#include "engine/core/hub.h"
#include "engine/core/messages.h"
#include "engine/platform/screen.h"
#include "tests/support/compositing_manager.h"
#include "tests/support/engine_start.h"
#include "tests/support/files.h"
#include "tests/support/input_recorder.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_test_client.h"
#include "tests/support/xvfb.h"

namespace virelo {
namespace {

struct Pixel {
  uint32_t value = 0;
  int alpha() const { return static_cast<int>(value >> 24); }
  int red() const { return static_cast<int>(value >> 16 & 0xFF); }
  int green() const { return static_cast<int>(value >> 8 & 0xFF); }
  int blue() const { return static_cast<int>(value & 0xFF); }
};

class ScreenGridTest : public ::testing::Test {
 protected:
  ScreenGridTest() {
    // The left monitor takes the server's one output; below the right one there is no monitor.
    Run("xrandr --setmonitor left 1920/508x1080/286+0+0 screen >/dev/null");
    Run("xrandr --setmonitor right 1080/286x900/238+1920+0 none >/dev/null");
    Engine().configFolder = FromUtf8(folder_.path());
    setenv("XDG_RUNTIME_DIR", folder_.path().c_str(), 1);
    test::WriteFile(folder_.path() + "/config.json", "{\"gazeEnabled\": false, \"voiceEnabled\": false}");
  }
  void SetUp() override { ASSERT_TRUE(test::StartEngine()); }
  void Run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }
  static void Command(int code) { HubHandleMessage(WM_OVERLAY_COMMAND, code, 0); }

  test::WindowFacts Overlay() { return client_.WindowsOfClass("RadialOverlayGrid").at(0); }
  // Waits until the overlay shows over exactly that rectangle.
  bool OverlayCovers(int left, int top, int right, int bottom) {
    return test::PumpUntil([&] {
      const test::WindowFacts facts = Overlay();
      return facts.mapped && facts.x == left && facts.y == top && facts.width == right - left &&
             facts.height == bottom - top;
    });
  }
  bool PointerAt(int x, int y) {
    return test::PumpUntil([&] {
      const std::optional<ScreenPoint> point = PointerPosition();
      return point && point->x == x && point->y == y;
    });
  }
  void ExpectGrid(int left, int top, int right, int bottom, int level) {
    EXPECT_TRUE(OverlayCovers(left, top, right, bottom)) << left << "," << top << " " << right << "," << bottom;
    EXPECT_TRUE(PointerAt((left + right) / 2, (top + bottom) / 2));
    const EngineState& engine = Engine();
    EXPECT_TRUE(engine.gridVisible);
    EXPECT_EQ(engine.gridLevel, level);
    EXPECT_EQ(engine.gridRect.left, left);
    EXPECT_EQ(engine.gridRect.bottom, bottom);
  }
  // The overlay window's own pixels, as the server keeps them, row by row.
  std::vector<Pixel> PixelsIn(int x, int y, int width, int height) {
    xcb_connection_t* c = client_.connection();
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, Overlay().id, static_cast<int16_t>(x), static_cast<int16_t>(y),
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u),
        nullptr);
    std::vector<Pixel> pixels(static_cast<size_t>(width) * height, Pixel{0});
    EXPECT_NE(reply, nullptr);
    if (reply == nullptr) return pixels;
    std::memcpy(pixels.data(), xcb_get_image_data(reply), pixels.size() * sizeof(uint32_t));
    std::free(reply);
    return pixels;
  }
  Pixel PixelAt(int x, int y) { return PixelsIn(x, y, 1, 1).at(0); }
  // The picture follows the window's move in the engine's requests; the server may take other
  // clients' requests in between.
  bool Drawn(int x, int y) {
    return test::PumpUntil([&] { return PixelAt(x, y).alpha() != 0; });
  }

  test::XvfbServer xvfb_{{"-screen", "0", "3000x1200x24"}};
  test::ScopedDisplay display_{xvfb_};
  test::TempFolder folder_;
  test::XTestClient client_{xvfb_.display()};
  test::InputRecorder recorder_{xvfb_.display()};
};

TEST_F(ScreenGridTest, TheGridCoversTheMonitorUnderThePointerAndNumbersNarrowIt) {
  client_.MovePointer(2500, 600);
  Command(CmdShowGrid);
  ExpectGrid(1920, 0, 3000, 900, 1);
  Command(CmdNumberBase + 7);  // row 1, column 2 of 4
  ExpectGrid(2460, 225, 2730, 450, 2);
  for (const int outOfRange : {5, 17, 99}) Command(CmdNumberBase + outOfRange);
  Command(CmdNumberBase + 4);
  ExpectGrid(2595, 337, 2730, 450, 3);

  // Showing again starts over on the monitor under the pointer; outside every monitor that is
  // the one at the origin, as Xvfb flags no primary.
  client_.MovePointer(100, 100);
  Command(CmdShowGrid);
  ExpectGrid(0, 0, 1920, 1080, 1);
  client_.MovePointer(2500, 1100);
  Command(CmdShowGrid);
  ExpectGrid(0, 0, 1920, 1080, 1);

  Command(CmdHideGrid);
  EXPECT_TRUE(test::PumpUntil([&] { return !Overlay().mapped; }));
  EXPECT_FALSE(Engine().gridVisible);
  Command(CmdNumberBase + 1);
  EXPECT_FALSE(Engine().gridVisible);
  EXPECT_EQ(Engine().gridLevel, 1);
}

TEST_F(ScreenGridTest, KliknijHidesTheGridAndClicksAtTheCellCentre) {
  client_.MovePointer(960, 540);
  Command(CmdShowGrid);
  Command(CmdNumberBase + 6);
  ExpectGrid(480, 270, 960, 540, 2);
  Command(CmdClick);
  EXPECT_FALSE(Engine().gridVisible);
  const std::vector<test::SeenInput>& seen = recorder_.WaitFor(2);
  ASSERT_EQ(test::Describe(seen), (std::vector<std::string>{"+b1", "-b1"}));
  EXPECT_EQ(seen[0].x, 720);
  EXPECT_EQ(seen[0].y, 405);
  EXPECT_FALSE(Overlay().mapped);
}

TEST_F(ScreenGridTest, AClickOnTheShownGridReachesTheWindowBelow) {
  client_.MovePointer(960, 540);
  Command(CmdShowGrid);
  ASSERT_TRUE(OverlayCovers(0, 0, 1920, 1080));
  EXPECT_EQ(Overlay().inputShapeRectangles, 0u);
  client_.FakeButton(1, true);
  client_.FakeButton(1, false);
  EXPECT_EQ(test::Describe(recorder_.WaitFor(2)), (std::vector<std::string>{"+b1", "-b1"}));
  EXPECT_TRUE(Overlay().mapped);
}

// A compositing manager blends the overlay's own pixels, so they are the drawn picture as it is.
class ScreenGridWithCompositorTest : public ScreenGridTest {
 protected:
  test::CompositingManager compositor_{xvfb_.display()};
};

TEST_F(ScreenGridWithCompositorTest, TheDrawnCellsNumbersAndOutlines) {
  client_.MovePointer(960, 540);
  Command(CmdShowGrid);
  ASSERT_TRUE(OverlayCovers(0, 0, 1920, 1080));
  ASSERT_TRUE(Drawn(100, 60));
  // Inside cell 1, away from its outline and number: the segment colour #3498DB at alpha 28,
  // premultiplied.
  const Pixel fill = PixelAt(100, 60);
  EXPECT_NEAR(fill.alpha(), 28, 1);
  EXPECT_NEAR(fill.red(), 0x34 * 28 / 255, 2);
  EXPECT_NEAR(fill.green(), 0x98 * 28 / 255, 2);
  EXPECT_NEAR(fill.blue(), 0xDB * 28 / 255, 2);
  // On the border between cells 1 and 2: the white outline, alpha 190 over the fill.
  const Pixel outline = PixelAt(480, 60);
  EXPECT_GE(outline.alpha(), 190);
  EXPECT_GE(std::min({outline.red(), outline.green(), outline.blue()}), 185);
  // Around the middle of cell 1: the white number and its dark shadow.
  bool number = false, shadow = false;
  for (const Pixel p : PixelsIn(200, 95, 90, 90)) {
    number |= p.alpha() >= 235 && std::min({p.red(), p.green(), p.blue()}) >= 225;
    shadow |= p.alpha() >= 125 && p.alpha() <= 165 && std::max({p.red(), p.green(), p.blue()}) <= 40;
  }
  EXPECT_TRUE(number);
  EXPECT_TRUE(shadow);
  // A narrower grid is drawn anew for its own size: 4 cells, so the border runs through its middle.
  Command(CmdNumberBase + 1);
  ASSERT_TRUE(OverlayCovers(0, 0, 480, 270));
  ASSERT_TRUE(Drawn(240, 30));
  EXPECT_NEAR(PixelAt(60, 30).alpha(), 28, 1);
  EXPECT_GE(PixelAt(240, 30).alpha(), 190);
}

}  // namespace
}  // namespace virelo
