#pragma once

namespace virelo {

// The list of what can be said right now, over the monitor under the pointer, in the overlay
// window (the grid and the labels give way to it). Shown again when already shown.
void ShowHelp();
void HideHelp();

}  // namespace virelo
