#pragma once

namespace virelo {

// From now on the engine's warnings appear as modal warning boxes.
void showEngineWarningsInBoxes();

}  // namespace virelo
