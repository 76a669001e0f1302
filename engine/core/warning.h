#pragma once

#include <string_view>

#include "engine/core/control_api.h"

namespace virelo {

// Through the host's handler, or on standard error when the host installed none.
void ShowWarning(std::u16string_view caption, std::u16string_view text);
// From any thread: shown soon by the GUI thread's loop, outside whatever it is doing now (a
// host's box may run a loop of its own), or at once while the loop is not attached yet.
void ShowWarningSoon(std::u16string_view caption, std::u16string_view text);
// The hub's side: shows the warnings queued so far.
void ShowQueuedWarnings();

}  // namespace virelo
