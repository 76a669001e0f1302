#pragma once

#include <string>

namespace virelo {

// Whether the XDG data folders hold a desktop entry of that id for an application that can start.
bool DesktopEntryExists(const std::string& id);

}  // namespace virelo
