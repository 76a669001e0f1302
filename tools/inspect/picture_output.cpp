/*
 * Refuses oversized pictures, then lets the caller's function paint on a canvas over a pixel
 * buffer in memory and writes that buffer out as a PNG.
 */
#include "tools/inspect/picture_output.h"

#include <cstdio>

#include "engine/config/text.h"
#include "engine/platform/image_file.h"

namespace virelo::inspect {

int WritePicture(const char* path, int width, int height, const std::function<void(Canvas&)>& draw) {
  if (width > kLargestPicture || height > kLargestPicture) {
    std::printf("too large: at most %d x %d\n", kLargestPicture, kLargestPicture);
    return 1;
  }
  Image picture;
  picture.width = width;
  picture.height = height;
  // The size check comes before this allocation; 8192 x 8192 still passes and gives 67,108,864
  // pixels.
  picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  draw(*CreatePixelCanvas(picture.pixels.data(), width, height, width * 4));
  if (!WritePngFile(FromUtf8(path), picture)) {
    std::puts("unwritable");
    return 2;
  }
  return 0;
}

}  // namespace virelo::inspect
