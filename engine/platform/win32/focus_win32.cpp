#include "engine/platform/focus.h"

#include "engine/platform/win32/win32_context.h"

namespace virelo {

namespace {

// Window handles are 32-bit values on 64-bit Windows too, so they fit the door's number.
HWND HandleOf(DesktopWindow window) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(window)); }

}  // namespace

DesktopWindow ForegroundWindow() {
  return static_cast<DesktopWindow>(reinterpret_cast<uintptr_t>(GetForegroundWindow()));
}

bool DesktopWindowExists(DesktopWindow window) { return window != 0 && IsWindow(HandleOf(window)); }

void ActivateDesktopWindow(DesktopWindow window) {
  if (DesktopWindowExists(window)) SetForegroundWindow(HandleOf(window));
}

void FocusEngineWindow(EngineWindow window) {
  if (HWND handle = WindowHandle(window)) SetForegroundWindow(handle);
}

}  // namespace virelo
