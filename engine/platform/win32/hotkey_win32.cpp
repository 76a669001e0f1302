/*
 * Keeps at most one global hotkey, bound to the main window, with its handler and registered flag
 * in the shared context.
 */
#include "engine/platform/hotkey.h"

#include "engine/platform/win32/win32_context.h"

namespace virelo {

bool GrabHotkey(uint16_t virtualKey, HotkeyHandler handler) {
  // The former hotkey goes first, so a failed grab leaves no handler behind.
  UngrabHotkey();
  const HWND main = WindowHandle(EngineWindow::Main);
  if (main == nullptr) return false;
  // No modifier; a held key toggles once.
  if (!RegisterHotKey(main, kHotkeyId, MOD_NOREPEAT, virtualKey)) return false;
  W().hotkeyHandler = handler;
  W().hotkeyRegistered = true;
  return true;
}

void UngrabHotkey() {
  if (!W().hotkeyRegistered) return;
  UnregisterHotKey(WindowHandle(EngineWindow::Main), kHotkeyId);
  W().hotkeyRegistered = false;
  W().hotkeyHandler = nullptr;
}

}  // namespace virelo
