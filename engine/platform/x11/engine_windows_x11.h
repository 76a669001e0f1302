#pragma once

#include <xcb/xcb.h>

#include "engine/platform/windows.h"

namespace virelo {

// The X window of an engine window, or none before CreateEngineWindows.
xcb_window_t EngineWindowId(EngineWindow window);

}  // namespace virelo
