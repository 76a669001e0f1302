#pragma once

#include <cstdint>

#include "engine/platform/windows.h"

namespace virelo {

using DesktopWindow = uint32_t;  // 0 for none

// The window that has the keyboard focus: the window manager's active window where one runs.
DesktopWindow ForegroundWindow();
bool DesktopWindowExists(DesktopWindow window);
void ActivateDesktopWindow(DesktopWindow window);
void FocusEngineWindow(EngineWindow window);

}  // namespace virelo
