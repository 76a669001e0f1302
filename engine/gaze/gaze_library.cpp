/*
 * Finds the tracker library by loading candidates in turn and looking up its functions by name.
 * LocateGazeLibrary hands each path to TryCandidate, which fills found with a complete library and
 * ends the search, or remembers the first incomplete one as a fallback. The fixed folders are
 * walked by FindFilesRecursive only when the earlier places gave no complete library.
 */
#include "engine/gaze/gaze_library.h"

#include "engine/config/text.h"
#include "engine/platform/file_system.h"
#include "engine/platform/folder_listing.h"

namespace virelo {

namespace {

// With depth 3, folder/a/b/c/file is still found, but a file one folder deeper is not.
constexpr int kFixedFolderDepth = 3;

// The pointer type is deduced from the field passed in, so a field's declaration alone decides the
// signature its symbol is called with.
template <typename Function>
void Resolve(DynamicLibrary module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(DynamicLibrarySymbol(module, name));
}

GazeFunctions ResolveGazeFunctions(DynamicLibrary module) {
  GazeFunctions f;
  Resolve(module, "tobii_api_create", f.apiCreate);
  Resolve(module, "tobii_api_destroy", f.apiDestroy);
  Resolve(module, "tobii_enumerate_local_device_urls", f.enumerateLocalDeviceUrls);
  Resolve(module, "tobii_device_create", f.deviceCreate);
  Resolve(module, "tobii_device_destroy", f.deviceDestroy);
  Resolve(module, "tobii_device_reconnect", f.deviceReconnect);
  Resolve(module, "tobii_gaze_point_subscribe", f.gazePointSubscribe);
  Resolve(module, "tobii_gaze_point_unsubscribe", f.gazePointUnsubscribe);
  Resolve(module, "tobii_wait_for_callbacks", f.waitForCallbacks);
  Resolve(module, "tobii_device_process_callbacks", f.deviceProcessCallbacks);
  return f;
}

// Tries one candidate; true when the search may stop, because it is complete.
bool TryCandidate(const std::u16string& path, std::optional<GazeLibrary>& firstLoaded, std::optional<GazeLibrary>& found) {
  const DynamicLibrary module = LoadDynamicLibrary(ToUtf8(path));
  if (module == nullptr) return false;
  GazeLibrary library{module, path, ResolveGazeFunctions(module)};
  if (library.functions.Complete()) {
    found = std::move(library);
    return true;
  }
  // Later incomplete libraries do not replace the first, so the fallback follows the search order.
  if (!firstLoaded) firstLoaded = std::move(library);
  return false;
}

}  // namespace

bool GazeFunctions::Complete() const {
  // deviceReconnect and gazePointUnsubscribe are left out, so a complete library may lack them and
  // callers must test both for null.
  return apiCreate && apiDestroy && enumerateLocalDeviceUrls && deviceCreate && deviceDestroy && gazePointSubscribe &&
         waitForCallbacks && deviceProcessCallbacks;
}

void FindFilesRecursive(const std::u16string& folder, const std::u16string& fileName, int depth, uint32_t owner,
                        std::vector<std::u16string>& results) {
  // Tested again for every subfolder, because the recursion enters here; one folder that fails
  // cuts off everything below it.
  if (!FolderIsProtected(folder, owner)) return;
  std::u16string candidate = JoinPath(folder, fileName);
  if (PathExists(candidate)) results.push_back(std::move(candidate));
  // At depth 0 the folder's own file has been checked already; only the descent stops.
  if (depth <= 0) return;
  for (const std::u16string& name : SubfolderNames(folder)) {
    if (name.front() == u'.') continue;
    FindFilesRecursive(JoinPath(folder, name), fileName, depth - 1, owner, results);
  }
}

std::optional<GazeLibrary> LocateGazeLibrary(const GazeLibrarySearch& search) {
  std::optional<GazeLibrary> firstLoaded, found;
  if (!search.explicitPath.empty() && TryCandidate(search.explicitPath, firstLoaded, found)) return found;
  if (TryCandidate(JoinPath(search.programFolder, GazeLibraryFileName()), firstLoaded, found)) return found;
  if (TryCandidate(GazeLibraryFileName(), firstLoaded, found)) return found;
  // All paths are collected before one of them is loaded, and they are then tried in the order of
  // the fixed folders.
  std::vector<std::u16string> candidates;
  for (const std::u16string& folder : search.fixedFolders) {
    FindFilesRecursive(folder, GazeLibraryFileName(), kFixedFolderDepth, search.fixedFolderOwner, candidates);
  }
  for (const std::u16string& path : candidates) {
    if (TryCandidate(path, firstLoaded, found)) return found;
  }
  // Reached only when no candidate was complete; it is empty if none loaded, so the caller must
  // also check Complete on what it gets.
  return firstLoaded;
}

}  // namespace virelo
