#pragma once

#include <cstdint>

#include "engine/config/model.h"

namespace virelo {

// Input that other programs take for the user's own typing and clicking, at the pointer where it
// is. Any thread may send; a key the keyboard does not have is left out. Engine windows are not
// involved.
void SendSyntheticKey(uint16_t virtualKey, bool extended, bool down);
// The button as the hardware numbers it, before the user's button mapping applies.
void SendSyntheticButton(MouseButton button, bool down);
// Whether the user has made the right button the primary one.
bool MouseButtonsSwapped();

}  // namespace virelo
