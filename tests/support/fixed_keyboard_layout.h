#pragma once

#include <map>

#include "engine/platform/keyboard_layout.h"

namespace virelo::test {

// A keyboard layout of the test's own, installed for the lifetime of the object.
class FixedKeyboardLayout : public KeyboardLayout {
 public:
  explicit FixedKeyboardLayout(std::map<char16_t, uint16_t> keys) : keys_(std::move(keys)) {
    SetCurrentKeyboardLayout(this);
  }
  ~FixedKeyboardLayout() override { SetCurrentKeyboardLayout(nullptr); }
  uint16_t VirtualKeyScan(char16_t character) const override {
    const auto found = keys_.find(character);
    return found == keys_.end() ? kNoVirtualKey : found->second;
  }

 private:
  std::map<char16_t, uint16_t> keys_;
};

}  // namespace virelo::test
