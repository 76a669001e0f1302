#pragma once

#include <cstdint>
#include <string>

namespace virelo::test {

// A width x height PNG of one colour (premultiplied 0xAARRGGBB).
void WriteSolidPng(const std::string& path, int width, int height, uint32_t argb);

}  // namespace virelo::test
