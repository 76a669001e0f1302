#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/dynamic_library.h"
#include "engine/platform/system_facts.h"

namespace virelo {

// The tracker library's functions, by the vendor's C interface. Handles are opaque; results are
// the vendor's error codes, 0 for success.
struct GazeFunctions {
  using UrlReceiver = void (*)(const char* url, void* userData);
  using GazePointCallback = void (*)(const void* gazePoint, void* userData);

  int (*apiCreate)(void** api, const void* customAlloc, const void* customLog) = nullptr;
  int (*apiDestroy)(void* api) = nullptr;
  int (*enumerateLocalDeviceUrls)(void* api, UrlReceiver receiver, void* userData) = nullptr;
  int (*deviceCreate)(void* api, const char* url, int fieldOfUse, void** device) = nullptr;
  int (*deviceDestroy)(void* device) = nullptr;
  int (*deviceReconnect)(void* device) = nullptr;  // optional
  int (*gazePointSubscribe)(void* device, GazePointCallback callback, void* userData) = nullptr;
  int (*gazePointUnsubscribe)(void* device) = nullptr;  // optional
  int (*waitForCallbacks)(int deviceCount, void* const* devices) = nullptr;
  int (*deviceProcessCallbacks)(void* device) = nullptr;

  // All eight that the gaze thread cannot do without.
  bool Complete() const;
};

struct GazeLibrary {
  DynamicLibrary module = nullptr;
  std::u16string path;  // as it was loaded: a path, or the bare name for the system search
  GazeFunctions functions;
};

// Where the library is looked for. The fixed folders are those a vendor installs into; tests
// hand their own tree here.
struct GazeLibrarySearch {
  std::u16string explicitPath;  // gazeDllPath, may be empty
  std::u16string programFolder;
  std::vector<std::u16string> fixedFolders = GazeVendorFolders();
  // Loading runs the library's code: folders of the fixed list count only when this user owns
  // them and nobody else may write there.
  uint32_t fixedFolderOwner = 0;
};

// The first library that loads with all needed functions, tried in order: the explicit path, the
// program folder, the system search, then every file the fixed folders hold to depth 3. When none
// is complete, the first that loaded at all (its missing function is an initialisation error);
// none when nothing loaded. Loaded libraries stay loaded.
std::optional<GazeLibrary> LocateGazeLibrary(const GazeLibrarySearch& search);

// Appends every existing folder/.../fileName down to depth levels of subfolders, depth first, a
// folder's own file before its subfolders, subfolders in name order. Folders whose names begin
// with a dot, links to folders, and folders not protected for owner are not entered.
void FindFilesRecursive(const std::u16string& folder, const std::u16string& fileName, int depth, uint32_t owner,
                        std::vector<std::u16string>& results);

}  // namespace virelo
