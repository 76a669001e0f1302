#pragma once

namespace virelo {

// Makes the configured toggle key the hotkey when it is not the key asked for last: the key held
// so far is let go first. A key that another program holds is reported (at once on the first
// call, later on reloads) and the key held before stays the hotkey.
void FollowToggleKey();
// Lets the hotkey go for good.
void DropToggleKey();

}  // namespace virelo
