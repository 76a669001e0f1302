// Debian's Chromium reached by voice labels as a person starts it, without its accessibility
// command-line switch, on a desktop whose accessibility bus runs with the switch off (no screen
// reader) until labels are asked for; the real engine driven with virelo-send.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "tests/support/accessibility_bus.h"
#include "tests/support/chromium_browser.h"
#include "tests/support/engine_process.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait_for.h"
#include "tests/support/x_test_client.h"
#include "tests/support/xvfb.h"

namespace virelo {
namespace {

constexpr char kTitle[] = "Strona testowa - Chromium";
constexpr char kPage[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Strona testowa</title></head>
<body><p><a href="#a">Odnośnik</a></p><p><button>OK</button> <button>Anuluj</button></p></body></html>
)";

class BrowserLabelsTest : public ::testing::Test {
 protected:
  BrowserLabelsTest() { test::WriteFile(pages_.path() + "/page.html", kPage); }

  std::string Say(const std::string& words) const { return engine_.Send("say '" + words + "'").output; }
  std::string Status() const { return engine_.Send("status").output; }

  // The browser's window once it shows, given the keyboard focus as the foreground window.
  bool FocusBrowser() {
    xcb_window_t shown = XCB_WINDOW_NONE;
    const bool found = test::WaitFor(
        [&] {
          for (const test::WindowFacts& window : client_.WindowsOfClass("Chromium")) {
            if (window.title == kTitle && window.mapped) shown = window.id;
          }
          return shown != XCB_WINDOW_NONE;
        },
        30000);
    if (!found) return false;
    xcb_connection_t* c = client_.connection();
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, shown, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return true;
  }

  // The status's labels line once a scan asked for with these words has shown enough labels, or
  // the last one seen. The browser reaches the accessibility bus, and its page the browser, a while
  // after the window shows; scans until then find fewer controls or none.
  std::string LabelsLine(const std::string& words, const std::function<bool(int)>& enough) {
    constexpr char kShown[] = "labels 0 pokazano ";
    std::string line;
    test::WaitFor(
        [&] {
          Say(words);
          const std::string status = Status();
          const size_t at = status.find(std::string("\n") + kShown);
          if (at == std::string::npos) return false;
          line = status.substr(at + 1, status.find('\n', at + 1) - at - 1);
          return enough(std::stoi(line.substr(sizeof kShown - 1)));
        },
        30000);
    return line;
  }

  test::XvfbServer xvfb_;
  test::ScopedDisplay display_{xvfb_};
  test::XTestClient client_{xvfb_.display()};
  test::AccessibilityBus accessibility_{test::AccessibilityBus::Start::RunningSwitchedOff};
  test::EngineProcess engine_{
      std::map<std::string, std::string>{{"config.json", "{\"gazeEnabled\": false, \"voiceEnabled\": false}"}}};
  test::TempFolder pages_;
};

TEST_F(BrowserLabelsTest, ABrowserStartedWithoutItsAccessibilitySwitchShowsItsToolbarAndPage) {
  ASSERT_FALSE(test::AccessibilityBus::SwitchedOn());
  // The first request for labels turns the desktop's switch on; the browser looks at it once, as
  // it starts.
  ASSERT_EQ(Say("pokaż elementy"), "command 10\n");
  ASSERT_TRUE(test::WaitFor([] { return test::AccessibilityBus::SwitchedOn(); }, 10000));
  test::ChromiumBrowser browser("file://" + pages_.path() + "/page.html", false);
  ASSERT_TRUE(FocusBrowser()) << "Chromium did not show the page";

  // The page alone first: its link and buttons. Then the whole window, with the toolbar's buttons
  // and address field too (a scan's line stays until the next scan ends, so the page's three
  // cannot pass for the window's).
  EXPECT_EQ(LabelsLine("pokaż elementy strony", [](int shown) { return shown == 3; }), "labels 0 pokazano 3");
  const std::string window = LabelsLine("pokaż elementy", [](int shown) { return shown >= 8; });
  ASSERT_TRUE(window.starts_with("labels 0 pokazano ")) << window;
  EXPECT_GE(std::stoi(window.substr(window.rfind(' ') + 1)), 8) << window;
}

}  // namespace
}  // namespace virelo
