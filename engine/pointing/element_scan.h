#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/platform/accessibility.h"
#include "engine/platform/screen.h"

namespace virelo {

// What a scan hands to the main window: the screen area the labels cover and the labelled
// element rectangles, number k being entry k - 1.
struct ScanResult {
  ScreenRect area;
  std::vector<ScreenRect> elements;
  // The scan generation that asked for it.
  uint32_t generation = 0;
  // A foreground window was there (where the message about it is shown) but exposed no
  // accessible frame.
  bool foregroundWithoutFrame = false;
  ScreenRect foregroundRect{};
  bool timedOut = false;
};

// Past this a scan posts what it has found, so one hung program cannot keep the labels away.
inline constexpr std::chrono::milliseconds kScanBudget{2000};

// What the scan looks at, read from the desktop on the GUI thread where the display belongs.
struct ElementScanTarget {
  ControlScanRequest request;
  ScreenRect area;  // the monitor of the foreground window
  uint32_t generation = 0;
  // Another program's shown window is in the foreground (request.foreground is empty when it
  // tells no process, which leaves its frame unknown).
  bool hasForeground = false;
  ScreenRect foregroundRect;
};

ElementScanTarget DescribeScanTarget(bool pageMode, std::chrono::steady_clock::time_point deadline);
// On the scan thread: the elements of the target, filtered, limited and numbered.
ScanResult ScanElements(const ElementScanTarget& target);

}  // namespace virelo
