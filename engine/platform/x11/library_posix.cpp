#include <dlfcn.h>

#include "engine/platform/library.h"

namespace virelo {

void* LoadSharedLibrary(const std::string& utf8Path) {
  // Local: the speech library bundles its own BLAS, which must not stand in for anybody else's.
  return dlopen(utf8Path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* FindLibraryFunction(void* library, const char* name) { return dlsym(library, name); }

}  // namespace virelo
