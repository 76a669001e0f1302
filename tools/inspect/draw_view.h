#pragma once

#include <optional>

namespace virelo::inspect {

// virelo-inspect draw FOLDER OUT.png [options]: the wheel of FOLDER's configuration in the view
// state the options give, as a PNG with alpha. arguments start at FOLDER; no exit code when
// they cannot be understood.
std::optional<int> InspectDraw(int count, char** arguments);

}  // namespace virelo::inspect
