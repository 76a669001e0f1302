// The wheel as pixels: what the cairo canvas draws, what reaches the wheel window, and that kept
// pictures never change a frame.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/config/engine_config.h"
#include "engine/config/text.h"
#include "engine/core/engine_state.h"
#include "engine/platform/canvas.h"
#include "engine/platform/image_file.h"
#include "engine/platform/window_pixels.h"
#include "engine/platform/windows.h"
#include "engine/wheel/wheel_drawing.h"
#include "engine/wheel/wheel_geometry.h"
#include "engine/wheel/wheel_view.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/files.h"
#include "tests/support/images.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_test_client.h"
#include "tests/support/xvfb.h"

namespace virelo {
namespace {

// Pixels the drawing leaves alone keep the buffer's initial 0, so a test can read 0 as fully
// transparent. The canvas works straight on this buffer, with rows of width * 4 bytes and no
// padding.
Image Rendered() {
  Image picture{kWheelWidth, kWheelHeight, std::vector<uint32_t>(static_cast<size_t>(kWheelWidth) * kWheelHeight)};
  RenderWheel(*CreatePixelCanvas(picture.pixels.data(), kWheelWidth, kWheelHeight, kWheelWidth * 4));
  return picture;
}

// Rows lie one after another. Nothing checks the range, so x and y must lie inside the picture.
uint32_t At(const Image& picture, int x, int y) { return picture.pixels[static_cast<size_t>(y) * picture.width + x]; }
// Alpha is the top byte, then red, green and blue. The colour bytes are premultiplied: pure red at
// alpha 135 reads as red 135, not 255.
int Alpha(uint32_t pixel) { return static_cast<int>(pixel >> 24); }
int Red(uint32_t pixel) { return static_cast<int>(pixel >> 16 & 0xFF); }
int Green(uint32_t pixel) { return static_cast<int>(pixel >> 8 & 0xFF); }
int Blue(uint32_t pixel) { return static_cast<int>(pixel & 0xFF); }

// One wheel of these functions, nothing highlighted, the cursor in the top-left corner.
void UseFunctions(const std::vector<Action>& actions, const std::u16string& name = u"") {
  EngineState& engine = Engine();
  // Engine() is state shared by the tests in this process, so the wheel list is replaced whole and
  // the highlight, cursor and dwell are reset; otherwise a test could draw what an earlier one
  // left behind.
  engine.wheels = {Wheel{name, actions}};
  engine.wheelView.currentWheel = 0;
  engine.wheelView.hoverSegment = -1;
  engine.wheelView.hoverArrow = -1;
  engine.wheelView.cursorX = 2;
  engine.wheelView.cursorY = 2;
  engine.wheelView.dwellProgress = 0;
}

Action Named(const std::u16string& name) {
  Action action;
  action.name = name;
  return action;
}
// The colour has blue in the high byte and red in the low one, the reverse of a pixel: 0x3C4CE7 is
// drawn as red E7, green 4C, blue 3C, which is 0xFFE74C3C when opaque.
Action Coloured(uint32_t bgr) {
  Action action;
  action.color = bgr;
  action.hasColor = true;
  return action;
}

class WheelPixelsTest : public ::testing::Test {
 protected:
  // Icons are named relative to the config folder, so each test gets its own folder, and the PNG
  // files it writes there are the ones its actions name.
  WheelPixelsTest() { Engine().configFolder = FromUtf8(folder_.path()); }
  test::TempFolder folder_;
};

TEST_F(WheelPixelsTest, SegmentFillsHaveAlpha135AndTheHighlightedOne255) {
  UseFunctions({Named(u"A"), Coloured(0x3C4CE7)});
  Engine().wheelView.hoverSegment = 1;
  const Image picture = Rendered();

  const uint32_t normal = At(picture, 450, 330);  // right half, below the label
  EXPECT_EQ(Alpha(normal), 135);
  // The default colour 3498DB, premultiplied by 135/255: red 52 becomes 27.5, green 152 becomes
  // 80.5 and blue 219 becomes 115.9. The tolerance of 1 leaves the direction of rounding open.
  EXPECT_NEAR(Red(normal), 0x34 * 135 / 255.0, 1);
  EXPECT_NEAR(Green(normal), 0x98 * 135 / 255.0, 1);
  EXPECT_NEAR(Blue(normal), 0xDB * 135 / 255.0, 1);
  EXPECT_EQ(At(picture, 140, 330), 0xFFE74C3Cu);  // left half, highlighted
  EXPECT_EQ(At(picture, 20, 440), 0u);            // outside the ring
}

TEST_F(WheelPixelsTest, TheCentreHoleIsFullyTransparentUnderLongLabels) {
  const std::u16string longName = u"Bardzo długa nazwa funkcji, która się nie mieści w swoim polu ani trochę";
  test::WriteSolidPng(folder_.path() + "/icon.png", 64, 64, 0xFFFFFFFF);
  for (const int functions : {1, 5, 24}) {
    std::vector<Action> actions(static_cast<size_t>(functions), Named(longName));
    // An icon and the highlight on segment 0 add the most opaque things a segment can draw, so
    // anything spilling into the hole would show.
    actions[0].icon = u"icon.png";
    UseFunctions(actions);
    Engine().wheelView.hoverSegment = 0;
    const Image picture = Rendered();
    int checked = 0;
    for (int y = 184; y < 276; ++y) {
      for (int x = 248; x < 340; ++x) {
        // Distance is measured from the pixel's middle to the wheel's centre at 294,230. The loops
        // cover a 92 by 92 box around the circle of radius 45, and its corners are skipped here.
        if (std::hypot(x + 0.5 - 294, y + 0.5 - 230) > 45) continue;
        ASSERT_EQ(At(picture, x, y), 0u) << functions << " functions, at " << x << "," << y;
        ++checked;
      }
    }
    // A circle of radius 45 covers about 6362 pixels, so this fails if a changed box or radius
    // makes the loops test too little.
    EXPECT_GT(checked, 6000);
  }
}

TEST_F(WheelPixelsTest, AnIconKeeps135Of255OfItsAlphaUnlessHighlighted) {
  test::WriteSolidPng(folder_.path() + "/red.png", 64, 64, 0xFFFF0000);
  // A black segment under it, so that only the icon gives colour.
  Action withIcon = Coloured(0x000000);
  withIcon.icon = u"red.png";
  UseFunctions({withIcon, Coloured(0x000000)});
  // This point is on the icon in the right half, level with the centre. Opaque red at 135 of 255
  // gives a premultiplied red of 135, and the alpha adds up to 135 + 135 * 120 / 255, about 198.5.
  const uint32_t dimmed = At(Rendered(), 439, 230);
  EXPECT_NEAR(Red(dimmed), 135, 1);
  EXPECT_EQ(Green(dimmed), 0);
  EXPECT_EQ(Blue(dimmed), 0);
  // The icon's 135 over the segment's 135.
  EXPECT_NEAR(Alpha(dimmed), 135 + 135 * (255 - 135) / 255.0, 1);

  Engine().wheelView.hoverSegment = 0;
  EXPECT_EQ(At(Rendered(), 439, 230), 0xFFFF0000u);
}

TEST_F(WheelPixelsTest, LabelsAreNeverLeftOutForWantOfTheirFont) {
  UseFunctions({Named(u"WWWW"), Named(u"")});
  const Image picture = Rendered();
  int bright = 0;
  for (int y = 196; y < 264; ++y) {
    // The default segment colour has a premultiplied red of about 28, far below 150, so the pixels
    // counted come from the light label and not from the fill. The box lies in segment 0, away
    // from the unnamed one.
    for (int x = 377; x < 501; ++x) bright += Red(At(picture, x, y)) > 150 ? 1 : 0;
  }
  EXPECT_GT(bright, 100);
}

// Frames drawn one after another in this process, with whatever it keeps from earlier frames,
// against the same states drawn by a fresh process that has kept nothing.
TEST_F(WheelPixelsTest, EveryFrameEqualsAFreshFullRender) {
  std::filesystem::create_directory(folder_.path() + "/icons");
  test::WriteSolidPng(folder_.path() + "/icons/a.png", 48, 48, 0xC0306090);
  test::WriteSolidPng(folder_.path() + "/icons/b.png", 300, 200, 0xFFFFFFFF);
  // The config mixes cases that draw differently: a translucent icon, a large one that is not
  // square, one whose file is never written, a wrapping name, empty names and a custom colour.
  test::WriteFile(folder_.path() + "/default.json", R"({"wheels": [
    {"name": "Pierwsze", "actions": [
      {"name": "Jeden", "icon": "icons/a.png"}, {"name": "", "icon": "icons/b.png"},
      {"name": "Trzy z długą nazwą, która się zawija"}, {"name": ""}, {"name": "Pięć", "color": "#E74C3C"},
      {"name": "Sześć", "icon": "icons/missing.png"}, {"name": "7"}, {"name": "8"}, {"name": "9"}]},
    {"name": "", "actions": [{"name": "Drugie"}, {"name": "x"}]}]})");
  EngineState& engine = Engine();
  // The same folder is handed to the fresh process below, so both sides draw from one config.
  LoadEngineConfig(engine.configFolder, engine.settings, engine.wheels, engine.voiceCommands);

  // Each row gives a state twice, as fields for this process and as options for the fresh one, and
  // the two must agree. An option left out stands for the value in the first row: wheel 0, no
  // highlight, cursor at 294,230. The last two rows repeat earlier ones after another wheel has
  // been drawn, so a picture kept too long or under the wrong state would show up.
  const struct {
    int wheel, segment, arrow, x, y;
    float dwell;
    std::string options;
  } states[] = {
      {0, -1, -1, 294, 230, 0, ""},
      {0, 3, -1, 400, 300, 0, "--segment 3 --cursor 400,300"},
      {0, 3, -1, 401, 300, 0.5f, "--segment 3 --cursor 401,300 --dwell 0.5"},
      {0, 0, -1, 350, 100, 0, "--segment 0 --cursor 350,100"},
      {0, -1, 1, 560, 230, 0.04f, "--arrow 1 --cursor 560,230 --dwell 0.04"},
      {1, 1, -1, 200, 230, 0, "--wheel 1 --segment 1 --cursor 200,230"},
      {0, 3, -1, 400, 300, 0, "--segment 3 --cursor 400,300"},
      {0, -1, -1, 294, 230, 0, ""},
  };
  for (const auto& state : states) {
    engine.wheelView.currentWheel = state.wheel;
    engine.wheelView.hoverSegment = state.segment;
    engine.wheelView.hoverArrow = state.arrow;
    engine.wheelView.cursorX = state.x;
    engine.wheelView.cursorY = state.y;
    engine.wheelView.dwellProgress = state.dwell;
    const std::string here = folder_.path() + "/here.png";
    const std::string fresh = folder_.path() + "/fresh.png";
    ASSERT_TRUE(WritePngFile(FromUtf8(here), Rendered()));
    const std::string command = std::string(VIRELO_PROGRAM_FOLDER) + "/virelo-inspect draw '" + folder_.path() +
                                "' '" + fresh + "' " + state.options;
    // This has to stop the test: after a failed run, fresh.png could still be the previous row's
    // picture, and the comparison would be made against that.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // Premultiplied pixels map one to one to the straight ones a PNG holds.
    EXPECT_TRUE(test::ReadFile(here) == test::ReadFile(fresh)) << state.options;
  }
}

// The wheel window's picture as another client reads it back.
std::vector<uint32_t> WindowPicture(xcb_connection_t* c, xcb_window_t window) {
  xcb_get_image_reply_t* reply = xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, kWheelWidth, kWheelHeight, ~0u), nullptr);
  // The server refuses the request while the window is not viewable, for instance. The empty
  // result never equals a full picture, so a caller that polls just tries again.
  if (reply == nullptr) return {};
  const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
  // The length is in bytes, four to a pixel. The data lies inside the reply, so it must be copied
  // before the reply is freed.
  std::vector<uint32_t> pixels(data, data + xcb_get_image_data_length(reply) / 4);
  std::free(reply);
  return pixels;
}

void ExpectWindowShowsTheWheel(test::XTestClient& client) {
  const std::vector<test::WindowFacts> windows = client.WindowsOfClass("RadialOverlayWheel");
  // A failed ASSERT leaves this helper but not its caller, which goes on to its next step.
  ASSERT_EQ(windows.size(), 1u);
  const std::vector<uint32_t> expected = Rendered().pixels;
  // Drawing and mapping reach the server some time after the engine's calls return, so the picture
  // is polled for instead of being read once.
  EXPECT_TRUE(test::PumpUntil([&] { return WindowPicture(client.connection(), windows[0].id) == expected; }));
}

void DrawAndShowTheWheel(test::XTestClient& client) {
  ASSERT_TRUE(OpenEngineDisplay());
  CreateEngineWindows();
  UseFunctions({Named(u"Jeden"), Coloured(0x3C4CE7), Named(u"Trzy")}, u"Koło");
  Engine().wheelView.cursorX = 300;
  Engine().wheelView.cursorY = 100;
  Engine().wheelView.dwellProgress = 0.4f;
  // Drawn while hidden: the picture must still be there once the window shows.
  DrawWheel();
  ShowEngineWindow(EngineWindow::Wheel);
  ExpectWindowShowsTheWheel(client);

  // The second picture is drawn while the window is showing, and differs in both highlight and
  // cursor.
  Engine().wheelView.hoverSegment = 1;
  Engine().wheelView.cursorX = 150;
  DrawWheel();
  ExpectWindowShowsTheWheel(client);

  // Nothing is drawn between hiding and showing, so the window has to bring back its last picture
  // without another DrawWheel.
  HideEngineWindow(EngineWindow::Wheel);
  ShowEngineWindow(EngineWindow::Wheel);
  ExpectWindowShowsTheWheel(client);
}

class WheelWindowTest : public test::EngineTest {};

TEST_F(WheelWindowTest, TheWindowShowsEachDrawnPictureWithItsAlpha) {
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(client_.connection(), &xcb_shm_id);
  // Without this check the test could pass on a server lacking shared memory, and would then
  // repeat the case below. The reply belongs to the connection and must not be freed.
  ASSERT_TRUE(shm != nullptr && shm->present);
  DrawAndShowTheWheel(client_);
}

TEST(WheelWindowWithoutSharedMemory, TheWindowStillShowsEachDrawnPicture) {
  // The server must be up and selected as the display before the engine opens it. Destruction runs
  // in reverse, so the client disconnects before its server goes.
  test::XvfbServer xvfb({"-extension", "MIT-SHM"});
  test::ScopedDisplay display(xvfb);
  test::XTestClient client(xvfb.display());
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(client.connection(), &xcb_shm_id);
  ASSERT_TRUE(shm == nullptr || !shm->present);
  DrawAndShowTheWheel(client);
}

}  // namespace
}  // namespace virelo
