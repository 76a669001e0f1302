#pragma once

#include <new>
#include <string>

#include "engine/platform/file_system.h"
#include "engine/platform/image_file.h"

namespace virelo {

// What every image decoder reads first: the file's bytes, at most kMaxImageFileBytes; false when
// the name cannot name a file, the file cannot be read whole or there is no memory for it.
inline bool ReadImageFileBytes(const std::u16string& path, std::string& bytes) {
  // A name with a zero character cannot name a file; cut short it could name another one.
  if (path.find(u'\0') != std::u16string::npos) return false;
  try {
    return ReadFileBytes(path, kMaxImageFileBytes, bytes);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace virelo
