#pragma once

#include <string>

namespace virelo {

// Ways to start what an Open step names, each returning at once. Paths, names and the results are
// UTF-8; a result is empty when the start went ahead, otherwise it says why not. Whatever is
// started runs in a session of its own with the user's environment, its input from nowhere and
// none of the engine's other descriptors, and is reaped when it ends.

// Opens an address, document or folder as the desktop does when the user opens it.
std::string OpenWithDesktop(const std::string& target);
// Starts the program file with no arguments and argv[0] as given.
std::string StartProgram(const std::string& path, const std::string& argv0);
// Starts the application of a desktop entry id as its entry says (command, terminal, folder).
std::string StartDesktopEntry(const std::string& id);

}  // namespace virelo
