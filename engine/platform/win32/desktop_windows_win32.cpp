/*
 * Describes desktop windows by asking Windows afresh on each call. A window number becomes a
 * handle, is raised to its top-level window and is then either described or used as the stopping
 * point of a walk down the Z order. The engine's own windows are recognised through the shared
 * context and left out of that walk.
 */
#include "engine/platform/desktop_windows.h"

#include "engine/config/text.h"
#include "engine/platform/win32/wide_text.h"
#include "engine/platform/win32/win32_context.h"

namespace virelo {

namespace {


std::optional<DesktopWindowInfo> Describe(HWND window) {
  if (window == nullptr || !IsWindow(window)) return std::nullopt;
  DesktopWindowInfo info;
  info.window = NumberOf(window);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  info.processId = static_cast<int>(process);
  wchar_t title[512];
  const int length = GetWindowTextW(window, title, static_cast<int>(std::size(title)));
  // A failed call or an empty title gives length 0 and so an empty string; longer titles are cut
  // to 511 characters plus the terminator.
  info.title = ToUtf8(FromWide(std::wstring_view(title, length > 0 ? static_cast<size_t>(length) : 0)));
  // The client area: the window's own content without its frame.
  RECT client;
  POINT origin{0, 0};
  // GetClientRect puts left and top at 0, so right and bottom are the size. An origin of (100, 50)
  // with 800 by 600 gives (100, 50, 900, 650).
  if (GetClientRect(window, &client) && ClientToScreen(window, &origin)) {
    info.rect = {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
  }
  info.visible = IsWindowVisible(window) && !IsIconic(window);
  return info;
}

}  // namespace

std::optional<DesktopWindowInfo> DescribeDesktopWindow(DesktopWindow window) {
  return Describe(GetAncestor(HandleOf(window), GA_ROOT));
}

std::vector<DesktopWindowInfo> VisibleDockWindows() {
  std::vector<DesktopWindowInfo> docks;
  for (const wchar_t* className : {L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd"}) {
    std::optional<DesktopWindowInfo> info = Describe(FindWindowW(className, nullptr));
    if (info && info->visible) docks.push_back(std::move(*info));
  }
  return docks;
}

std::vector<ScreenRect> WindowsAbove(DesktopWindow window) {
  std::vector<ScreenRect> above;
  // The walk below meets top-level windows only, so a child's own handle would never match and end
  // it.
  const HWND top = GetAncestor(HandleOf(window), GA_ROOT);
  if (top == nullptr) return above;
  // Top-level windows come in Z order from the top; those before window's own lie above it.
  for (HWND other = GetTopWindow(nullptr); other != nullptr && other != top; other = GetWindow(other, GW_HWNDNEXT)) {
    if (IsEngineWindow(NumberOf(other)) || !IsWindowVisible(other) || IsIconic(other)) continue;
    RECT area;
    if (GetWindowRect(other, &area) && area.right > area.left && area.bottom > area.top) {
      above.push_back({area.left, area.top, area.right, area.bottom});
    }
  }
  return above;
}

bool IsEngineWindow(DesktopWindow window) {
  for (HWND engine : W().windows) {
    if (engine != nullptr && NumberOf(engine) == window) return true;
  }
  return false;
}

}  // namespace virelo
