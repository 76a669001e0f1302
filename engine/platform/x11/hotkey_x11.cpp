#include <xcb/xcb.h>

#include <iterator>
#include <optional>

#include "engine/platform/hotkey.h"
#include "engine/platform/x11/keycodes_x11.h"
#include "engine/platform/x11/x_context.h"

namespace virelo {

namespace {

// A grab matches modifiers exactly, so the key is grabbed again with Caps Lock and Num Lock.
constexpr uint16_t kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// Waits for the server, so the key is free for other programs once this returns.
void Ungrab(xcb_keycode_t keycode) {
  xcb_connection_t* c = X().connection.get();
  for (const uint16_t modifiers : kLockVariants) xcb_ungrab_key(c, keycode, X().root, modifiers);
  WaitForServer(c);
}

}  // namespace

void OnHotkeyEvent(const xcb_generic_event_t* event) {
  XContext& x = X();
  const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
  if (!x.hotkey || key->detail != *x.hotkey) return;
  if ((event->response_type & 0x7F) == XCB_KEY_RELEASE) {
    x.hotkeyDown = false;
    return;
  }
  // With detectable auto-repeat a held key sends presses only; the first one counts.
  if (x.hotkeyDown) return;
  x.hotkeyDown = true;
  if (x.hotkeyHandler) x.hotkeyHandler();
}

bool GrabHotkey(uint16_t virtualKey, HotkeyHandler handler) {
  XContext& x = X();
  xcb_connection_t* c = x.connection.get();
  if (c == nullptr || x.hotkey) return false;
  const std::optional<xcb_keycode_t> keycode = KeycodeOfVirtualKey(virtualKey);
  if (!keycode) return false;
  xcb_void_cookie_t cookies[std::size(kLockVariants)];
  for (size_t i = 0; i < std::size(kLockVariants); ++i) {
    cookies[i] =
        xcb_grab_key_checked(c, 1, x.root, kLockVariants[i], *keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  }
  bool taken = false;
  for (const xcb_void_cookie_t cookie : cookies) {
    if (HoldReply(xcb_request_check(c, cookie))) taken = true;
  }
  if (taken) {
    Ungrab(*keycode);
    return false;
  }
  x.hotkey = keycode;
  x.hotkeyHandler = handler;
  x.hotkeyDown = false;
  return true;
}

void UngrabHotkey() {
  XContext& x = X();
  if (!x.hotkey || !x.connection) return;
  Ungrab(*x.hotkey);
  x.hotkey.reset();
  x.hotkeyHandler = nullptr;
}

}  // namespace virelo
