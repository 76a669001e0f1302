#pragma once

#include <string>

namespace virelo {

// A vendor's shared library, loaded for good: its code may still run on a thread that outlived
// its stop, so it is never unloaded.
using DynamicLibrary = void*;

// Loads a library by path, or by bare name through the system's own search; nullptr when it does
// not load. The path is UTF-8.
DynamicLibrary LoadDynamicLibrary(const std::string& pathOrName);
// The address of an exported function, nullptr when the library has none of that name.
void* DynamicLibrarySymbol(DynamicLibrary library, const char* name);

}  // namespace virelo
