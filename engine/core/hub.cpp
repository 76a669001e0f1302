#include "engine/core/hub.h"

#include "engine/wheel/wheel_view.h"

namespace virelo {

void HubHandleMessage(uint32_t, intptr_t, intptr_t) {}

void HubHotkey() { ToggleWheel(); }

}  // namespace virelo
