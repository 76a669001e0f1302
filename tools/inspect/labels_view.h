#pragma once

#include <optional>

namespace virelo::inspect {

// virelo-inspect labels OUT.png W H LEFT,TOP,RIGHT,BOTTOM...: the element labels of the given
// rectangles (area coordinates, numbered in order) on a W x H area, as a PNG with alpha; then one
// line per label on standard output, "N LEFT TOP RIGHT BOTTOM", where its badge went (area
// coordinates). arguments start at OUT.png; no exit code when they cannot be understood.
std::optional<int> InspectLabels(int count, char** arguments);

}  // namespace virelo::inspect
