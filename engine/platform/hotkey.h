#pragma once

#include <cstdint>

namespace virelo {

using HotkeyHandler = void (*)();

// Grabs the key with no modifier for the whole desktop; handler runs once per press, however
// long the key is held. False when another client holds it or the layout has no such key.
bool GrabHotkey(uint16_t virtualKey, HotkeyHandler handler);
void UngrabHotkey();

}  // namespace virelo
