/*
 * Injects key and mouse button changes into the system's input through SendInput. Each call sends
 * at most one transition, so a full press takes one call with down true and a second with down
 * false.
 */
#include "engine/platform/synthetic_input.h"

#include <windows.h>

namespace virelo {

void SendSyntheticKey(uint16_t virtualKey, bool extended, bool down) {
  // The scan code too: many programs (games above all) read it rather than the virtual key.
  const UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.wScan = static_cast<WORD>(scan);
  // Without KEYEVENTF_SCANCODE the virtual key decides which key is meant, and the scan code only
  // travels along.
  input.ki.dwFlags = (extended ? KEYEVENTF_EXTENDEDKEY : 0) | (down ? 0 : KEYEVENTF_KEYUP);
  SendInput(1, &input, sizeof input);
}

void SendSyntheticButton(MouseButton button, bool down) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  switch (button) {
    case MouseLeft: input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP; break;
    case MouseRight: input.mi.dwFlags = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP; break;
    case MouseMiddle: input.mi.dwFlags = down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP; break;
    // Both side buttons share one pair of flags; mouseData tells them apart.
    case MouseFourth:
    case MouseFifth:
      input.mi.dwFlags = down ? MOUSEEVENTF_XDOWN : MOUSEEVENTF_XUP;
      input.mi.mouseData = button == MouseFourth ? XBUTTON1 : XBUTTON2;
      break;
    default: return;
  }
  SendInput(1, &input, sizeof input);
}

bool MouseButtonsSwapped() { return GetSystemMetrics(SM_SWAPBUTTON) != 0; }

}  // namespace virelo
