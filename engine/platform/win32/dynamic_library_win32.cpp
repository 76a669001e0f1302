#include "engine/platform/dynamic_library.h"

#include <windows.h>

#include "engine/config/text.h"
#include "engine/platform/win32/wide_text.h"

namespace virelo {

DynamicLibrary LoadDynamicLibrary(const std::string& pathOrName) {
  const std::wstring name = Wide(FromUtf8(pathOrName));
  const bool isPath = name.find_first_of(L"\\/") != std::wstring::npos;
  if (isPath) {
    // A path from the settings is outside input: only a disk file is loaded.
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) {
      return nullptr;
    }
  }
  // Never the current folder: a library planted there must not be loaded. A library named by
  // path finds its own dependencies beside it (a vendor's runtime DLLs).
  const DWORD search = isPath ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
                              : LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
  return reinterpret_cast<DynamicLibrary>(LoadLibraryExW(name.c_str(), nullptr, search));
}

void* DynamicLibrarySymbol(DynamicLibrary library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

}  // namespace virelo
