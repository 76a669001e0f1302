#pragma once

#include <string>

#include "engine/config/engine_config.h"

namespace virelo {

// After a load of the configuration: its wheels file is the active one, and a wheels file that
// config.json names but that gave no usable wheel is reported, once while it stays so
// (default.json stands in).
void TakeWheelsSource(const WheelsSource& source);

// After an activation took the wheels of path: it is the active file, and config.json names it
// so that the next load takes it again (default.json of the configuration folder by the member's
// absence). The file is changed in one step and only when the engine can read all of it; when it
// cannot keep the choice, a warning says so once the event loop is free.
void KeepActiveWheelsFile(const std::u16string& path);

}  // namespace virelo
