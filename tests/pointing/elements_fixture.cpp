/*
 * Starts toolkit windows as child processes, finds them by title among the X root's children, and
 * runs element scans against them. A test usually calls StartWindow, which waits for the program's
 * "ready" line and then gives it the focus, before it scans with ScanUntil. Window requests go
 * through the connection of client_, each batch ending in a round trip, so a scan that follows
 * sees their effect.
 */
#include "tests/pointing/elements_fixture.h"

#include <glib.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <thread>

#include "engine/core/control_api.h"
#include "engine/pointing/element_labels.h"
#include "tests/support/apps/controls_layout.h"
#include "tests/support/engine_start.h"

namespace virelo::test {

namespace {

// The length 256 counts 4-byte units, so up to 1024 bytes are read. The value has no terminating
// zero, hence the explicit length; a failed request gives an empty title.
std::string Title(xcb_connection_t* c, xcb_window_t window) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256), nullptr);
  std::string title;
  if (reply != nullptr) {
    title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                 static_cast<size_t>(xcb_get_property_value_length(reply)));
  }
  std::free(reply);
  return title;
}

// Looks only at direct children of the root and needs an exact match; XCB_WINDOW_NONE means there
// was none.
xcb_window_t WindowTitled(xcb_connection_t* c, xcb_window_t root, const std::string& title) {
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  xcb_window_t found = XCB_WINDOW_NONE;
  if (tree != nullptr) {
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_WINDOW_NONE; ++i) {
      if (Title(c, children[i]) == title) found = children[i];
    }
  }
  std::free(tree);
  return found;
}

bool Viewable(xcb_connection_t* c, xcb_window_t window) {
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
  const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(attributes);
  return viewable;
}

}  // namespace

std::string ToolkitName(const ::testing::TestParamInfo<Toolkit>& info) {
  return info.param == Toolkit::Qt ? "Qt" : "Gtk";
}

ElementsTest::ElementsTest() { EXPECT_TRUE(test::StartEngine()); }

ElementsTest::~ElementsTest() {
  // Wait for the scans first, then drain: results that arrive after the loop below would stay in
  // the main context. FALSE keeps that loop from blocking once nothing is ready.
  EXPECT_TRUE(PumpUntil([] { return RunningElementScans() == 0; }, 10000));
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

std::unique_ptr<ChildProcess> ElementsTest::StartWindow(const std::string& title,
                                                        const std::vector<std::string>& layout, bool focus) {
  // GetParam needs a TEST_P, so a TEST_F has to start its own ChildProcess.
  std::vector<std::string> argv{std::string(VIRELO_TEST_APPS) +
                                    (GetParam() == Toolkit::Qt ? "/virelo-test-qt-window" : "/virelo-test-gtk-window"),
                                title};
  argv.insert(argv.end(), layout.begin(), layout.end());
  auto window = std::make_unique<ChildProcess>(argv);
  EXPECT_TRUE(window->WaitForLine("ready")) << "the test window did not show";
  if (focus) {
    EXPECT_TRUE(FocusWindowTitled(title)) << "no window titled " << title;
  }
  return window;
}

bool ElementsTest::FocusWindowTitled(const std::string& title, int timeoutMs) {
  xcb_connection_t* c = client_.connection();
  xcb_window_t id = XCB_WINDOW_NONE;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Only a shown window can take the focus.
  while (((id = WindowTitled(c, client_.root(), title)) == XCB_WINDOW_NONE || !Viewable(c, id)) &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The loop also ends at the deadline, so the window is checked once more before it is used.
  if (id == XCB_WINDOW_NONE || !Viewable(c, id)) return false;
  // On top as well, as a window manager raises the window it activates.
  const uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(c, id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
  // The server handles one connection's requests in order, so this reply means the raise and the
  // focus change are done.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  return true;
}

bool ElementsTest::MoveWindowTitled(const std::string& title, int x, int y) {
  xcb_connection_t* c = client_.connection();
  const xcb_window_t id = WindowTitled(c, client_.root(), title);
  if (id == XCB_WINDOW_NONE) return false;
  // Values follow the order of the mask bits, x before y; the cast keeps a negative position's
  // bits.
  const uint32_t position[] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
  xcb_configure_window(c, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  return true;
}

// The deadline is set anew on each call, so every retry in ScanUntil has the full budget.
ScanResult ElementsTest::ScanOnce(bool pageMode) {
  return ScanElements(DescribeScanTarget(pageMode, std::chrono::steady_clock::now() + kScanBudget));
}

// Scans at least once. On a timeout it returns the last result even though done rejects it, so
// callers must still check what they get.
ScanResult ElementsTest::ScanUntil(bool pageMode, const std::function<bool(const ScanResult&)>& done,
                                   int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  ScanResult result = ScanOnce(pageMode);
  while (!done(result) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    result = ScanOnce(pageMode);
  }
  return result;
}

// Right and bottom are exclusive: x 20 with width 100 spans kWindowX + 20 to kWindowX + 120.
ScreenRect ScreenRectOf(int x, int y, int width, int height) {
  const int left = apps::kWindowX + x;
  const int top = apps::kWindowY + y;
  return {left, top, left + width, top + height};
}

}  // namespace virelo::test
