#include "engine/platform/dynamic_library.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace virelo {

DynamicLibrary LoadDynamicLibrary(const std::string& pathOrName) {
  // A path from the settings is outside input: only a regular file is opened, so that a FIFO
  // there cannot keep the loading thread waiting for ever.
  struct stat info;
  if (pathOrName.find('/') != std::string::npos &&
      (stat(pathOrName.c_str(), &info) != 0 || !S_ISREG(info.st_mode))) {
    return nullptr;
  }
  // Local binding keeps the vendor's symbols (and the libraries it bundles) away from ours.
  return dlopen(pathOrName.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* DynamicLibrarySymbol(DynamicLibrary library, const char* name) { return dlsym(library, name); }

}  // namespace virelo
