#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/pointing/element_scan.h"
#include "tests/support/accessibility_bus.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_fixture.h"

namespace virelo::test {

enum class Toolkit { Qt, Gtk };
std::string ToolkitName(const ::testing::TestParamInfo<Toolkit>& info);

// An engine on a private X server and accessibility bus, with the test windows of
// tests/support/apps started as another program would be.
class ElementsTest : public EngineTest, public ::testing::WithParamInterface<Toolkit> {
 protected:
  ElementsTest();
  // Takes the results of scans still running, so that none is left unread.
  ~ElementsTest() override;
  // Starts the test window of the test's toolkit with that layout ({"known"}, {"grid", "150"})
  // and waits until it is shown; focus gives it the keyboard focus, as the foreground window.
  std::unique_ptr<ChildProcess> StartWindow(const std::string& title, const std::vector<std::string>& layout,
                                            bool focus = true);
  // Raises the top-level window of that title and gives it the keyboard focus once it exists;
  // false when none shows within timeoutMs.
  bool FocusWindowTitled(const std::string& title, int timeoutMs = 10000);
  // Moves that window as a window manager would; false when there is none.
  bool MoveWindowTitled(const std::string& title, int x, int y);
  // Scans as the scan thread does, again and again until done holds for the result (a window
  // registers on the accessibility bus a moment after it shows) or timeoutMs has passed.
  ScanResult ScanUntil(bool pageMode, const std::function<bool(const ScanResult&)>& done, int timeoutMs = 15000);
  static ScanResult ScanOnce(bool pageMode);

  AccessibilityBus accessibility_;
};

// The screen rectangle of a control of the test windows' layouts.
ScreenRect ScreenRectOf(int x, int y, int width, int height);

}  // namespace virelo::test
