#pragma once

#include "engine/platform/screen.h"

namespace virelo {

// How long the message stays; tests shorten it.
inline constexpr int kScanMessageMs = 2000;

// On the GUI thread: says near the middle of window, for durationMs, that it exposes no elements
// and the grid is the way there. The grid, labels or help shown meanwhile replace it.
void ShowNoElementsMessage(const ScreenRect& window, int durationMs = kScanMessageMs);

}  // namespace virelo
