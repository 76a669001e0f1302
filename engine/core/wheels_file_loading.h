#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/config/model.h"
#include "engine/config/wheels_file.h"

namespace virelo {

// A wheels file is read and built on one thread and its wheels taken on the engine's, so that a
// large file never holds the GUI thread while the current wheels stay until the new ones exist.
// A thread that reads files: the reading nests as deep as a file does, so it has the stack of an
// ordinary thread.
inline constexpr size_t kFileReaderStackBytes = 8 * 1024 * 1024;

struct LoadedWheelsFile {
  std::u16string path;
  WheelsFileResult result = WheelsFileResult::Unreadable;
  std::vector<Wheel> wheels;
};

// On any thread.
LoadedWheelsFile ReadWheelsFileAt(const std::u16string& path);
// On the engine's thread: warns about a file refused for its size, takes the wheels and keeps the
// file as the active one; false, changing nothing, when none has functions.
bool TakeLoadedWheelsFile(LoadedWheelsFile& loaded);
// Reads on the calling thread and takes on the engine's (waiting for it when they differ).
bool ActivateWheelsFile(const std::u16string& path);

// On the GUI thread, inside the request socket's handler: starts reading the file on a thread of
// its own and defers the request's answer ("1" when its wheels are taken, else "0") until then.
// False, with nothing started or deferred, while another file is being read or when no thread
// can be had.
bool StartHandedOverFileLoad(const std::u16string& path);

}  // namespace virelo
