#include "engine/platform/program_arguments.h"

namespace virelo {

// Arguments arrive as the bytes the caller gave, UTF-8 on every desktop we run on.
std::vector<std::string> ProgramArguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace virelo
