#pragma once

#include <memory>
#include <vector>

#include "engine/platform/canvas.h"
#include "engine/platform/screen.h"

namespace virelo {

// What an element scan hands to the GUI thread: the area it covered and the elements found,
// element number k being entry k - 1.
struct ScanResult {
  ScreenRect area;
  std::vector<ScreenRect> elements;
};

// The hub's part when a scan ends: shows the labels unless the scan was cancelled meanwhile or
// found nothing.
void TakeScanResult(std::unique_ptr<ScanResult> result);
// Cancels a running scan (its result will be dropped) and hides shown labels.
void HideElementLabels();
// Clicks the middle of element n while the labels are shown; nothing for a number without one.
void ClickElement(int n, uint32_t button, int count);
// The labels of the current elements for labelsArea.
void RenderElementLabels(Canvas& canvas);

}  // namespace virelo
