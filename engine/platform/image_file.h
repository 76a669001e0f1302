#pragma once

#include <string>

#include "engine/platform/canvas.h"

namespace virelo {

// Decodes an image file of any common format, recognised by its content; false when the file is
// missing or no decoder takes it.
bool LoadImageFile(const std::u16string& path, Image& image);
// Writes image as a PNG with its alpha; false when the file cannot be written.
bool WritePngFile(const std::u16string& path, const Image& image);

}  // namespace virelo
