#pragma once

namespace virelo {

// Makes the configured toggle key the hotkey when it is not the key held: the key held so far is
// let go first. A key that another program holds is reported once (at once on the first call,
// later on reloads) and the key held before stays the hotkey; while no key is held at all, every
// call tries the configured key again.
void FollowToggleKey();
// Lets the hotkey go for good.
void DropToggleKey();

}  // namespace virelo
