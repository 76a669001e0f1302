#pragma once

#include <string_view>

extern "C" {
// How the host shows the engine's one warning; the control panel shows a modal box.
typedef void (*OverlayWarningHandler)(const char16_t* caption, const char16_t* text);
void OverlaySetWarningHandler(OverlayWarningHandler handler);
}

namespace virelo {

// Through the host's handler, or on standard error when the host installed none.
void ShowWarning(std::u16string_view caption, std::u16string_view text);

}  // namespace virelo
