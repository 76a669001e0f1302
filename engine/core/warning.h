#pragma once

#include <string_view>

#include "engine/core/control_api.h"

namespace virelo {

// Through the host's handler, or on standard error when the host installed none.
void ShowWarning(std::u16string_view caption, std::u16string_view text);

}  // namespace virelo
