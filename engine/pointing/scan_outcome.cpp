/*
 * Reduces a finished scan to one code and words that code for the status request.
 */
#include "engine/pointing/scan_outcome.h"

namespace virelo {

ScanOutcome OutcomeOf(const ScanResult& result) {
  // A timeout wins even when elements were found, which is why its text carries the count.
  if (result.timedOut) return ScanTimedOut;
  if (!result.elements.empty()) return ScanShown;
  return result.foregroundWithoutFrame ? ScanNoFrame : ScanNothingToClick;
}

std::string LabelsStatusLine(int outcome, int count) {
  const std::string number = std::to_string(count);
  std::string text;
  switch (outcome) {
    case ScanShown: text = "pokazano " + number; break;
    case ScanNoFrame: text = "okno nie udostępnia elementów"; break;
    case ScanTimedOut: text = "przekroczono czas (" + number + ")"; break;
    case ScanNothingToClick: text = "brak elementów do kliknięcia"; break;
    // An unknown code is reported as ScanNotYet too: "labels -1 brak".
    default: outcome = ScanNotYet; text = "brak"; break;
  }
  return "labels " + std::to_string(outcome) + " " + text;
}

}  // namespace virelo
