#include <xcb/xcb.h>
// xcb's XKB header names a structure member "explicit", a keyword in C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <iterator>
#include <optional>

#include "engine/platform/hotkey.h"
#include "engine/platform/x11/keycodes_x11.h"
#include "engine/platform/x11/x_connection.h"

namespace virelo {

namespace {

// A grab matches modifiers exactly, so the key is grabbed again with Caps Lock and Num Lock.
constexpr uint16_t kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

std::optional<xcb_keycode_t> grabbedKey;
HotkeyHandler hotkeyHandler = nullptr;
bool keyDown = false;
bool listening = false;

void OnKeyEvent(const xcb_generic_event_t* event) {
  const uint8_t type = event->response_type & 0x7F;
  if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return;
  const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
  if (!grabbedKey || key->detail != *grabbedKey) return;
  if (type == XCB_KEY_RELEASE) {
    keyDown = false;
    return;
  }
  // With detectable auto-repeat a held key sends presses only; the first one counts.
  if (keyDown) return;
  keyDown = true;
  if (hotkeyHandler) hotkeyHandler();
}

void AskForDetectableAutoRepeat(xcb_connection_t* c) {
  free(xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
                                   nullptr));
  free(xcb_xkb_per_client_flags_reply(
      c,
      xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                               XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
      nullptr));
}

// Waits for the server, so the key is free for other programs once this returns.
void Ungrab(xcb_keycode_t keycode) {
  xcb_connection_t* c = EngineConnection();
  for (const uint16_t modifiers : kLockVariants) xcb_ungrab_key(c, keycode, EngineRoot(), modifiers);
  WaitForServer(c);
}

}  // namespace

bool GrabHotkey(uint16_t virtualKey, HotkeyHandler handler) {
  xcb_connection_t* c = EngineConnection();
  if (c == nullptr || grabbedKey) return false;
  const std::optional<xcb_keycode_t> keycode = KeycodeOfVirtualKey(virtualKey);
  if (!keycode) return false;
  AskForDetectableAutoRepeat(c);
  xcb_void_cookie_t cookies[std::size(kLockVariants)];
  for (size_t i = 0; i < std::size(kLockVariants); ++i) {
    cookies[i] = xcb_grab_key_checked(c, 1, EngineRoot(), kLockVariants[i], *keycode, XCB_GRAB_MODE_ASYNC,
                                      XCB_GRAB_MODE_ASYNC);
  }
  bool taken = false;
  for (const xcb_void_cookie_t cookie : cookies) {
    if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
      taken = true;
      free(error);
    }
  }
  if (taken) {
    Ungrab(*keycode);
    return false;
  }
  if (!listening) {
    AddXEventHandler(OnKeyEvent);
    listening = true;
  }
  grabbedKey = keycode;
  hotkeyHandler = handler;
  keyDown = false;
  return true;
}

void UngrabHotkey() {
  if (!grabbedKey || EngineConnection() == nullptr) return;
  Ungrab(*grabbedKey);
  grabbedKey.reset();
  hotkeyHandler = nullptr;
}

}  // namespace virelo
