#include "engine/platform/keyboard_layout.h"

#include <atomic>

namespace virelo {

namespace {

// Key names are parsed on any thread.
constinit std::atomic<const KeyboardLayout*> installed_layout{nullptr};

}  // namespace

const KeyboardLayout& CurrentKeyboardLayout() {
  const KeyboardLayout* layout = installed_layout.load(std::memory_order_acquire);
  return layout != nullptr ? *layout : SystemKeyboardLayout();
}

void SetCurrentKeyboardLayout(const KeyboardLayout* layout) {
  installed_layout.store(layout, std::memory_order_release);
}

}  // namespace virelo
