#include "panel/config_folder.h"

#include "panel/program_folder.h"

namespace virelo {

// The engine keeps its files in the program folder.
QString configFolder() { return programFolder(); }

}  // namespace virelo
