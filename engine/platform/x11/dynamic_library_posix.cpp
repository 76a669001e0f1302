#include "engine/platform/dynamic_library.h"

#include <dlfcn.h>

namespace virelo {

// Local binding keeps the vendor's symbols (and the libraries it bundles) away from ours.
DynamicLibrary LoadDynamicLibrary(const std::string& pathOrName) { return dlopen(pathOrName.c_str(), RTLD_NOW | RTLD_LOCAL); }

void* DynamicLibrarySymbol(DynamicLibrary library, const char* name) { return dlsym(library, name); }

}  // namespace virelo
