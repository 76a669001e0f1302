#pragma once

#include <cstdint>

#include "engine/platform/accessibility.h"

namespace virelo {

// The control type of an accessibility role; None for roles the labels do not distinguish.
ControlType ControlTypeOfRole(uint32_t role);

}  // namespace virelo
