#pragma once

#include "engine/config/model.h"

namespace virelo {

// One press (down) or one release of a step's key or mouse button; nothing when the key is not
// set. A left button always means the user's primary button.
void SendKeyOrButton(const KeyName& key, bool down);
// count presses (at least one), each held for keyHold and keyHold apart. The pauses are kept
// even when the key is not set.
void ClickKeyOrButton(const KeyName& key, int count);

}  // namespace virelo
