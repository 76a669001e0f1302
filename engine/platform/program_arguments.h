#pragma once

#include <string>
#include <vector>

namespace virelo {

// The command line's arguments, the program's name first, in UTF-8 whatever the system's own
// encoding of them is.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace virelo
