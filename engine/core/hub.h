#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace virelo {

// Every message posted to the engine's main window arrives here, on the GUI thread. After the
// engine stopped, only a scan result is still taken, to be freed.
void HubHandleMessage(uint32_t message, intptr_t wParam, intptr_t lParam);
void HubHotkey();
// The path another process hands over with a wheels file: kind 1 and the file's path in
// UTF-16LE, zero code units at the end allowed; none for anything else.
std::optional<std::u16string> HandedOverPath(uint64_t kind, std::string_view data);

}  // namespace virelo
