#include "engine/core/hub.h"

#include "engine/core/messages.h"
#include "engine/pointing/element_commands.h"
#include "engine/pointing/element_labels.h"
#include "engine/wheel/wheel_view.h"

namespace virelo {

void HubHandleMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
  // The choose request belongs to the wheel window; every engine message shares one queue.
  if (message == WM_OVERLAY_WHEEL_CLICK) ChooseAtCursor();
  if (message == WM_OVERLAY_COMMAND) HandleElementCommand(static_cast<int>(wParam));
  if (message == WM_OVERLAY_ELEMENTS) TakeScanResult(reinterpret_cast<ScanResult*>(lParam));
}

void HubHotkey() { ToggleWheel(); }

}  // namespace virelo
