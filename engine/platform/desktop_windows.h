#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/platform/focus.h"
#include "engine/platform/screen.h"

namespace virelo {

// A top-level window of another program, as the display describes it.
struct DesktopWindowInfo {
  DesktopWindow window = 0;
  int processId = 0;   // 0 when the window does not tell
  std::string title;   // UTF-8
  ScreenRect rect;     // the window's own area on the screen, without decorations
  bool visible = false;
};

// The top-level window that holds window (a window may be a child of it); nothing for none.
std::optional<DesktopWindowInfo> DescribeDesktopWindow(DesktopWindow window);
// The shown panels and docks of the desktop (the taskbar), in stacking order from the bottom.
std::vector<DesktopWindowInfo> VisibleDockWindows();
// The areas of the shown windows stacked above window's top-level window (menus, dialogs and
// other programs' windows), which hide what lies under them; the engine's own are left out.
std::vector<ScreenRect> WindowsAbove(DesktopWindow window);
// The engine's own windows are never scanned for controls.
bool IsEngineWindow(DesktopWindow window);

}  // namespace virelo
