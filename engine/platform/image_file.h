#pragma once

#include <cstddef>
#include <string>

#include "engine/platform/canvas.h"

namespace virelo {

// Images are outside input: neither side may exceed this, and no file larger than the pixels of
// the largest such image is read.
inline constexpr int kMaxImageSide = 4096;
inline constexpr size_t kMaxImageFileBytes = size_t{kMaxImageSide} * kMaxImageSide * 4;

// Decodes a PNG, JPEG, GIF, BMP, TIFF or ICO file, recognised by its content; false when the file
// cannot be read (see ReadFileBytes), is of another kind, is broken, or its header names an image
// larger than kMaxImageSide either way (refused before any pixel memory is taken).
bool LoadImageFile(const std::u16string& path, Image& image);
// Writes image as a PNG with its alpha, replacing the file in one step (see ReplaceBytesFile);
// false when it cannot be written whole.
bool WritePngFile(const std::u16string& path, const Image& image);

}  // namespace virelo
