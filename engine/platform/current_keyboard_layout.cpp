/*
 * Keeps the keyboard layout in use as an atomic pointer, with the system's layout standing in
 * while none is set.
 */
#include "engine/platform/keyboard_layout.h"

#include <atomic>

namespace virelo {

namespace {

// Key names are parsed on any thread.
constinit std::atomic<const KeyboardLayout*> installedLayout{nullptr};

}  // namespace

const KeyboardLayout& CurrentKeyboardLayout() {
  const KeyboardLayout* layout = installedLayout.load(std::memory_order_acquire);
  return layout != nullptr ? *layout : SystemKeyboardLayout();
}

// Stores only the pointer, so layout must outlive its use by readers; nullptr brings the system's
// layout back.
void SetCurrentKeyboardLayout(const KeyboardLayout* layout) {
  installedLayout.store(layout, std::memory_order_release);
}

}  // namespace virelo
