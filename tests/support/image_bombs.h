#pragma once

#include <cstdint>
#include <string>

namespace virelo::test {

// Image files made byte by byte whose headers claim width x height pixels. Only PngImage holds the
// pixels it claims (transparent ones); the others end after the header, as bombs do: a decoder
// that believes the header takes memory for all of them before it finds out.
std::string PngImage(uint32_t width, uint32_t height);
std::string PngHeader(uint32_t width, uint32_t height);
std::string GifHeader(uint16_t width, uint16_t height);
std::string BmpHeader(int32_t width, int32_t height);
std::string JpegHeader(uint16_t width, uint16_t height);
std::string TiffHeader(uint32_t width, uint32_t height);
std::string XpmHeader(uint32_t width, uint32_t height);
std::string SvgHeader(uint32_t width, uint32_t height);

}  // namespace virelo::test
