// Without a screen reader the desktop's accessibility switch is off and Chromium exposes nothing.
// The engine turns the switch on when labels are asked for; a browser started afterwards, without
// any accessibility flag, then gets labels.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/accessibility_bus.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_process.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_test_client.h"
#include "tests/support/xvfb.h"

namespace virelo {
namespace {

class AccessibilitySwitchTest : public ::testing::Test {
 protected:
  bool OverlayShown() { return client_.WindowsOfClass("RadialOverlayGrid").at(0).mapped; }

  void Focus(const std::vector<std::string>& classNames, const std::string& title, int timeoutMs) {
    xcb_window_t shown = XCB_WINDOW_NONE;
    ASSERT_TRUE(test::PumpUntil([&] {
      for (const std::string& name : classNames) {
        for (const test::WindowFacts& window : client_.WindowsOfClass(name)) {
          if (window.title == title && window.mapped) shown = window.id;
        }
      }
      return shown != XCB_WINDOW_NONE;
    }, timeoutMs)) << "no window titled " << title;
    xcb_connection_t* c = client_.connection();
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, shown, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  }

  // The window joins the accessibility bus a moment after the switch; until then a scan finds
  // nothing.
  bool LabelsAppear(const test::EngineProcess& engine) {
    for (int attempt = 0; attempt < 50; ++attempt) {
      EXPECT_EQ(engine.Send("say 'pokaż elementy'").output, "command 10\n");
      if (test::PumpUntil([&] { return OverlayShown() && engine.Send("status").output.find("labels 0") != std::string::npos; },
                          2000)) {
        return true;
      }
    }
    return false;
  }

  test::XvfbServer xvfb_;
  test::ScopedDisplay display_{xvfb_};
  test::XTestClient client_{xvfb_.display()};
  test::AccessibilityBus accessibility_{false};
};

TEST_F(AccessibilitySwitchTest, AskingForLabelsSwitchesAccessibilityOnAndChromiumStartedLaterIsLabelled) {
  ASSERT_FALSE(test::AccessibilityBus::SwitchedOn());
  test::EngineProcess engine(
      std::map<std::string, std::string>{{"config.json", "{\"gazeEnabled\": false, \"voiceEnabled\": false}"}});
  EXPECT_EQ(engine.Send("say 'pokaż elementy'").output, "command 10\n");
  ASSERT_TRUE(test::PumpUntil([] { return test::AccessibilityBus::SwitchedOn(); }, 10000));

  test::TempFolder profile;
  test::WriteFile(profile.path() + "/page.html",
                  "<!DOCTYPE html><html><head><title>Przełącznik</title></head><body>"
                  "<button style=\"width: 100px; height: 30px\">OK</button></body></html>");
  std::vector<std::string> argv{"env", "HOME=" + profile.path(), "XDG_CONFIG_HOME=" + profile.path() + "/config",
                                "XDG_CACHE_HOME=" + profile.path() + "/cache", "chromium",
                                "--user-data-dir=" + profile.path() + "/data", "--no-first-run",
                                "--no-default-browser-check", "--disable-extensions", "--disable-gpu",
                                "--password-store=basic", "--window-position=0,0", "--window-size=1000,700"};
  // The browser's sandbox refuses to run as root.
  if (geteuid() == 0) argv.push_back("--no-sandbox");
  argv.push_back("file://" + profile.path() + "/page.html");
  test::ChildProcess browser(argv, true);
  Focus({"chromium", "Chromium"}, "Przełącznik - Chromium", 30000);
  EXPECT_TRUE(LabelsAppear(engine));
}

}  // namespace
}  // namespace virelo
