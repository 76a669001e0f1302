#pragma once

#include <cstdint>

#include "engine/pointing/element_scan.h"

namespace virelo {

// All on the GUI thread. A scan of the foreground window (and the taskbar), or in page mode of
// the web page it shows, on a thread of its own; nothing when one is running already.
void StartElementScan(bool pageMode);
// The scan's message; the result (which may be null) belongs to this call.
void TakeScanResult(ScanResult* result);
// Drops a running scan's result and takes the labels off the screen.
void HideElementLabels();
// Renders the labels of the engine's elements into the overlay window covering labelsArea.
void DrawElementLabels();
// Clicks element n (from 1) count times with button, when the labels are shown and it exists.
void ClickElement(int n, uint32_t button, int count);
// Scan threads that have not yet posted their result; a hidden scan's thread may still run
// beside a new one, for at most its budget.
int RunningElementScans();

}  // namespace virelo
