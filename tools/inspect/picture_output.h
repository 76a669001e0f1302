#pragma once

#include <functional>

#include "engine/platform/canvas.h"

namespace virelo::inspect {

// No monitor is larger; a picture beyond it would only fill memory.
inline constexpr int kLargestPicture = 8192;

// Draws on a transparent width x height picture and writes it to path as a PNG with alpha. The
// exit code: 0, 1 when the picture would be too large, 2 when the file cannot be written.
int WritePicture(const char* path, int width, int height, const std::function<void(Canvas&)>& draw);

}  // namespace virelo::inspect
