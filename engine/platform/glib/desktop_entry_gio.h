#pragma once

#include <string>

namespace virelo {

// Whether the XDG data folders hold a desktop entry of that id for an application that can start.
bool DesktopEntryExists(const std::string& id);
// Starts the application of a desktop entry id as its entry says (command, terminal, folder), in a
// session of its own with the user's environment, its input from /dev/null and none of our other
// descriptors; never our child. Empty when it started, otherwise why not (UTF-8).
std::string StartDesktopEntry(const std::string& id);

}  // namespace virelo
