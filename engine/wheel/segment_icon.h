#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/canvas.h"

namespace virelo {

struct IconCacheEntry {
  std::u16string icon;  // exactly as the function spells it
  std::unique_ptr<Image> image;  // null when loading failed
};

// Only ever appended to: each icon file is read once per process, and a failure is not retried.
using IconCache = std::vector<IconCacheEntry>;

// The image of a function's icon string, loaded on first use; null for an empty string or a file
// that could not be loaded. A relative path is taken from the program folder.
const Image* GetSegmentIcon(const std::u16string& icon);

}  // namespace virelo
