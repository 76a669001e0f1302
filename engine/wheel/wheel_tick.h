#pragma once

#include <cstdint>

namespace virelo {

enum class WheelTickResult { Nothing, Redraw, Choose };

// One step of the shown wheel at time now (ms): applies the mouse motion gathered since the last
// step, or lets a fresh gaze point steer; updates the highlight and the dwell. The caller redraws
// or sends the choose request as the result says.
WheelTickResult WheelTick(uint64_t now);

// Whether a later tick could still change something without new input: motion not yet applied,
// a gaze point fresh enough to steer, or a dwell that runs (or would begin) at the cursor.
bool WheelTickCanChange(uint64_t now);
// Whether the latest gaze point may steer the cursor at time now (ms).
bool GazePointFresh(uint64_t now);

}  // namespace virelo
