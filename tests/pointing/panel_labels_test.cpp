// Virelo's own window reached by voice labels, as a person who cannot use their hands reaches it:
// the real program on a desktop whose accessibility bus runs with the switch off (no screen
// reader), driven with virelo-send, and watched as other programs see it: the labels' window and
// the panel's accessibility tree.
#include <atspi/atspi-constants.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/accessibility_bus.h"
#include "tests/support/accessible_objects.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait_for.h"
#include "tests/support/x_test_client.h"
#include "tests/support/xvfb.h"

namespace virelo {
namespace {

namespace fs = std::filesystem;

constexpr int kLabelsWaitMs = 10000;
const std::vector<std::string> kPageNames{"Start", "Koła wyboru", "Komendy głosowe", "Sterowanie wzrokiem",
                                          "Ustawienia"};

class PanelLabelsTest : public ::testing::Test {
 protected:
  PanelLabelsTest() {
    for (const char* file : {"virelo", "libvirelo-engine.so", "virelo.ico"}) {
      fs::copy_file(fs::path(VIRELO_PROGRAM_FOLDER) / file, fs::path(program_.path()) / file);
    }
    fs::copy(fs::path(VIRELO_PROGRAM_FOLDER) / "themes", fs::path(program_.path()) / "themes",
             fs::copy_options::recursive);
    test::WriteFile(program_.path() + "/config.json", R"({"gazeEnabled": false, "voiceEnabled": false})");
    test::WriteFile(program_.path() + "/kola.json", R"({"wheels": [
        {"name": "Pierwsze", "actions": [{"name": "Kopiuj", "key": "1"}, {"name": "Wklej", "key": "2"}]},
        {"name": "Drugie", "actions": [{"name": "Cofnij", "key": "3"}]}]})");
  }

  // The program as a person starts it, with a wheels file to open in the editor or none.
  void StartPanel(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{program_.path() + "/virelo"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    panel_ = std::make_unique<test::ChildProcess>(argv, true);
    // The engine answers once it has read its files, which it does aside while the window shows.
    ASSERT_TRUE(test::WaitFor([] { return !Status().empty(); }, 15000));
  }

  // The panel's main window, or else its other window (a dialog, whose title Qt writes in
  // compound text), once it shows, given the keyboard focus as the foreground window.
  void FocusPanel(bool main = true) {
    xcb_window_t shown = XCB_WINDOW_NONE;
    ASSERT_TRUE(test::WaitFor(
        [&] {
          for (const test::WindowFacts& window : client_.WindowsOfClass("Virelo")) {
            if ((window.title == "Virelo") == main && window.mapped) shown = window.id;
          }
          return shown != XCB_WINDOW_NONE;
        },
        15000));
    xcb_connection_t* c = client_.connection();
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, shown, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  }

  static std::string Say(const std::string& words) {
    return test::RunCommand(std::string(VIRELO_PROGRAM_FOLDER) + "/virelo-send say '" + words + "'").output;
  }
  static std::string Status() { return test::RunCommand(std::string(VIRELO_PROGRAM_FOLDER) + "/virelo-send status").output; }

  bool LabelsShown() {
    const std::vector<test::WindowFacts> overlays = client_.WindowsOfClass("RadialOverlayGrid");
    return !overlays.empty() && overlays[0].mapped;
  }

  // The panel reaches the accessibility bus a moment after it shows; until then a scan finds no
  // frame and shows a message in the labels' window instead.
  void ShowLabels() {
    for (int attempt = 0; attempt < 30; ++attempt) {
      ASSERT_EQ(Say("pokaż elementy"), "command 10\n");
      if (test::WaitFor([&] { return LabelsShown() && Status().find("\nlabels 0 ") != std::string::npos; }, 1000)) {
        return;
      }
    }
    FAIL() << "no labels appeared";
  }

  // Whether a badge is drawn inside the rectangle: the labels' window covers the monitor from its
  // top-left corner, and only badges are opaque in it.
  bool BadgeWithin(const ScreenRect& rect) {
    xcb_connection_t* c = client_.connection();
    const xcb_window_t overlay = client_.WindowsOfClass("RadialOverlayGrid").at(0).id;
    const auto width = static_cast<uint16_t>(rect.right - rect.left);
    const auto height = static_cast<uint16_t>(rect.bottom - rect.top);
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, overlay, static_cast<int16_t>(rect.left),
                      static_cast<int16_t>(rect.top), width, height, ~0u),
        nullptr);
    bool found = false;
    if (image != nullptr) {
      const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
      const int count = xcb_get_image_data_length(image) / 4;
      for (int i = 0; i < count && !found; ++i) found = pixels[i] >> 24 >= 0xE0;
    }
    std::free(image);
    return found;
  }

  std::vector<test::AccessibleObject> Showing(uint32_t role) { return test::ShowingObjects(panel_->pid(), {role}); }

  // The sidebar's entries, the first list items of the window.
  std::vector<test::AccessibleObject> Pages() {
    std::vector<test::AccessibleObject> pages = Showing(ATSPI_ROLE_LIST_ITEM);
    if (pages.size() > kPageNames.size()) pages.resize(kPageNames.size());
    for (size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(pages[i].name, kPageNames[i]);
    return pages;
  }

  test::XvfbServer xvfb_;
  test::ScopedDisplay display_{xvfb_};
  test::XTestClient client_{xvfb_.display()};
  // As on a desktop session without a screen reader: Qt looks at the switch once, as the bus
  // appears, and finds it off.
  test::AccessibilityBus accessibility_{test::AccessibilityBus::Start::RunningSwitchedOff};
  test::TempFolder program_;
  std::unique_ptr<test::ChildProcess> panel_;
};

// Opened with a wheels file, the panel shows the editor: its sidebar's pages and the wheels and
// functions of its tree are labelled, and a page's number switches to that page.
TEST_F(PanelLabelsTest, TheSidebarsPagesAndTheEditorsTreeGetLabelsAndANumberSwitchesThePage) {
  StartPanel({program_.path() + "/kola.json"});
  FocusPanel();
  ShowLabels();
  const std::vector<test::AccessibleObject> pages = Pages();
  ASSERT_EQ(pages.size(), 5u);
  for (const test::AccessibleObject& page : pages) EXPECT_TRUE(BadgeWithin(page.extents)) << page.name;
  EXPECT_TRUE(pages[1].Has(ATSPI_STATE_SELECTED));
  // Qt's tree items are table cells.
  std::vector<std::string> names;
  for (const test::AccessibleObject& item : Showing(ATSPI_ROLE_TABLE_CELL)) {
    names.push_back(item.name);
    EXPECT_TRUE(BadgeWithin(item.extents)) << item.name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Pierwsze", "Kopiuj", "Wklej", "Drugie", "Cofnij"}));

  // The sidebar comes first in the window, so its pages are labels 1 to 5.
  EXPECT_EQ(Say("jeden"), "command 101\n");
  EXPECT_TRUE(test::WaitFor([&] {
    const std::vector<test::AccessibleObject> now = Pages();
    return now.size() == 5 && now[0].Has(ATSPI_STATE_SELECTED);
  }, kLabelsWaitMs));
  EXPECT_TRUE(test::WaitFor([&] { return !LabelsShown(); }, kLabelsWaitMs));
}

// The editor's "Otwórz…", reached by voice, opens Qt's own file dialog on the configuration
// folder, whose wheels files get labels.
TEST_F(PanelLabelsTest, TheFilesOfTheEditorsFileDialogGetLabels) {
  StartPanel({});
  FocusPanel();
  ShowLabels();
  EXPECT_EQ(Say("dwa"), "command 102\n");
  ASSERT_TRUE(test::WaitFor([&] {
    const std::vector<test::AccessibleObject> now = Pages();
    return now.size() == 5 && now[1].Has(ATSPI_STATE_SELECTED) && !LabelsShown();
  }, kLabelsWaitMs));
  ShowLabels();
  // After the five pages the editor's first button, "Otwórz…".
  EXPECT_EQ(Say("sześć"), "command 106\n");
  FocusPanel(false);
  std::vector<std::string> names;
  std::vector<test::AccessibleObject> files;
  ASSERT_TRUE(test::WaitFor([&] {
    files.clear();
    for (test::AccessibleObject& cell : Showing(ATSPI_ROLE_TABLE_CELL)) {
      if (cell.name.ends_with(".json")) files.push_back(cell);
    }
    return files.size() >= 3;
  }, kLabelsWaitMs));
  ShowLabels();
  for (const test::AccessibleObject& file : files) {
    names.push_back(file.name);
    EXPECT_TRUE(BadgeWithin(file.extents)) << file.name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"config.json", "default.json", "kola.json", "voice.json"}));
}

}  // namespace
}  // namespace virelo
