#include "engine/platform/keyboard_layout.h"

#include <windows.h>

namespace virelo {

namespace {

// The keyboard layout of the thread that asks, as Windows keeps it.
class Win32KeyboardLayout final : public KeyboardLayout {
 public:
  uint16_t VirtualKeyScan(char16_t character) const override {
    const SHORT scan = VkKeyScanW(static_cast<WCHAR>(character));
    return scan == -1 ? kNoVirtualKey : static_cast<uint16_t>(scan);
  }
};

}  // namespace

const KeyboardLayout& SystemKeyboardLayout() {
  static const Win32KeyboardLayout layout;
  return layout;
}

}  // namespace virelo
