#pragma once

#include <cstdint>
#include <memory>

#include "engine/pointing/element_scan.h"

namespace virelo {

// All on the GUI thread. A scan of the foreground window (and the taskbar), or in page mode of
// the web page it shows, on a thread of its own; nothing when one is running already.
void StartElementScan(bool pageMode);
// The hub's part when a scan ends: shows the labels unless the scan was cancelled meanwhile, is
// stale or found nothing. The result may be null.
void TakeScanResult(std::unique_ptr<ScanResult> result);
// Cancels a running scan (its result will be dropped) and hides shown labels.
void HideElementLabels();
// Renders the labels of the engine's elements into the overlay window over labelsArea, on top.
void DrawElementLabels();
// Clicks the middle of element n (from 1) count times with button while the labels are shown;
// nothing for a number without one.
void ClickElement(int n, uint32_t button, int count);
// Scan threads that have not yet posted their result; a hidden scan's thread may still run
// beside a new one, for at most its budget.
int RunningElementScans();

}  // namespace virelo
