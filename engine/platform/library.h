#pragma once

#include <string>

namespace virelo {

// Loads a shared library for good (it is never unloaded), resolving all its symbols now and
// keeping them to itself. A name without a folder is looked for by the system's ordinary search.
// Null when it cannot be loaded.
void* LoadSharedLibrary(const std::string& utf8Path);
// Null when the library does not export the name.
void* FindLibraryFunction(void* library, const char* name);

}  // namespace virelo
