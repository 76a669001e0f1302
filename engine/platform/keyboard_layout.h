#pragma once

#include <cstdint>

namespace virelo {

inline constexpr uint16_t kNoVirtualKey = 0xFFFF;

// Which key of the current keyboard layout types a character: the virtual-key code in the low
// byte and the shift state in the high byte, or kNoVirtualKey when no key types it.
class KeyboardLayout {
 public:
  virtual ~KeyboardLayout() = default;
  virtual uint16_t VirtualKeyScan(char16_t character) const = 0;
};

// The layout of the running system: the X server's current keymap, or the US layout when
// no display can be opened.
const KeyboardLayout& SystemKeyboardLayout();
const KeyboardLayout& UsKeyboardLayout();

// What ParseKeyName consults; the system layout unless a test installed its own.
const KeyboardLayout& CurrentKeyboardLayout();
void SetCurrentKeyboardLayout(const KeyboardLayout* layout);

}  // namespace virelo
