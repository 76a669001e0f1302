#pragma once

#include <string>

#include "engine/pointing/element_scan.h"

namespace virelo {

// How the last element scan ended, as the status request reports it.
enum ScanOutcome : int {
  ScanNotYet = -1,
  ScanShown = 0,
  ScanNoFrame = 1,
  ScanTimedOut = 2,
  ScanNothingToClick = 3,
};

ScanOutcome OutcomeOf(const ScanResult& result);
// "labels CODE TEXT" (UTF-8); count is the number of labels shown or found in time.
std::string LabelsStatusLine(int outcome, int count);

}  // namespace virelo
