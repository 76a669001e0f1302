#pragma once

#include <string_view>

#include "engine/core/control_api.h"

namespace virelo {

// Through the host's handler, or on standard error when the host installed none.
void ShowWarning(std::u16string_view caption, std::u16string_view text);
// The same once the event loop is free again: a host's box shown from inside one of the engine's
// own sources (a request being answered, a posted message) would hold that source up until the
// box closes, and with it the voice commands that could close it.
void ShowWarningLater(std::u16string caption, std::u16string text);

}  // namespace virelo
