/*
 * Reads which window is in front and asks Windows to bring another there; Windows may refuse, and
 * the caller is not told.
 */
#include "engine/platform/focus.h"

#include "engine/platform/win32/win32_context.h"

namespace virelo {

DesktopWindow ForegroundWindow() {
  return NumberOf(GetForegroundWindow());
}

bool DesktopWindowExists(DesktopWindow window) { return window != 0 && IsWindow(HandleOf(window)); }

void ActivateDesktopWindow(DesktopWindow window) {
  if (DesktopWindowExists(window)) SetForegroundWindow(HandleOf(window));
}

void FocusEngineWindow(EngineWindow window) {
  if (HWND handle = WindowHandle(window)) SetForegroundWindow(handle);
}

}  // namespace virelo
