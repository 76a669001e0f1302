#pragma once

#include <vector>

#include "engine/config/model.h"

namespace virelo {

// Wheels and functions no longer wanted are freed, and the memory given back, on a thread of
// their own: a large file's old wheels cost the GUI thread nothing (here when no thread can be had).
void FreeAside(std::vector<Wheel> wheels, std::vector<Action> functions = {});

}  // namespace virelo
