#pragma once

#include <cstdint>

namespace virelo {

// Every message posted to the engine's main window arrives here, on the GUI thread.
void HubHandleMessage(uint32_t message, intptr_t wParam, intptr_t lParam);
void HubHotkey();

}  // namespace virelo
