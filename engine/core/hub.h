#pragma once

#include <cstdint>
#include <string_view>

namespace virelo {

// Every message posted to the engine's main window arrives here, on the GUI thread. After the
// engine stopped, only a scan result is still taken, to be freed.
void HubHandleMessage(uint32_t message, intptr_t wParam, intptr_t lParam);
void HubHotkey();
// Another process hands over a wheels file: kind 1 and the file's path in UTF-16LE, zero code
// units at the end allowed. 1 when the file's wheels were taken, else 0 with nothing changed.
int HubActivateWheelsFile(uint64_t kind, std::string_view data);

}  // namespace virelo
