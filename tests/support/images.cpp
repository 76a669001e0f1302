/*
 * Fills an image with one colour and hands it to the engine's PNG writer, throwing when the file
 * cannot be written.
 */
#include "tests/support/images.h"

#include <stdexcept>

#include "engine/config/text.h"
#include "engine/platform/image_file.h"

namespace virelo::test {

void WriteSolidPng(const std::string& path, int width, int height, uint32_t argb) {
  const Image image{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, argb)};
  if (!WritePngFile(FromUtf8(path), image)) throw std::runtime_error("cannot write " + path);
}

}  // namespace virelo::test
