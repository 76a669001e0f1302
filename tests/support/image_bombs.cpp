/*
 * Assembles image files in memory as byte strings, one builder for each format. The integer
 * writers append in the byte order a format asks for, and the PNG builders stack on them:
 * signature and header, then pixel bytes wrapped as a zlib stream, then checksummed chunks. Width
 * and height go into the headers unchecked, so a huge claim costs nothing except in PngImage,
 * which builds all its rows.
 */
#include "tests/support/image_bombs.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

namespace virelo::test {

namespace {

void Put32Big(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift & 0xFF);
}

void Put16Big(std::string& out, uint16_t v) {
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v & 0xFF);
}

void Put32Little(std::string& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(v >> shift & 0xFF);
}

void Put16Little(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

uint32_t Crc32(std::string_view bytes) {
  // Holds the CRC of each byte value for the reflected polynomial 0xEDB88320; built once, on the
  // first call.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (const char b : bytes) crc = table[(crc ^ static_cast<unsigned char>(b)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

uint32_t Adler32(std::string_view bytes) {
  uint32_t a = 1, b = 0;
  for (const char c : bytes) {
    // The unsigned cast keeps bytes above 127 from counting as negative. The modulus holds both
    // sums under 16 bits, so they can share one result; empty input gives 1.
    a = (a + static_cast<unsigned char>(c)) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

// The length counts the data alone, while the checksum covers type and data.
void PutChunk(std::string& png, std::string_view type, std::string_view data) {
  Put32Big(png, static_cast<uint32_t>(data.size()));
  std::string typed(type);
  typed += data;
  png += typed;
  Put32Big(png, Crc32(typed));
}

std::string PngSignatureAndHeader(uint32_t width, uint32_t height) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  Put32Big(header, width);
  Put32Big(header, height);
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
  PutChunk(png, "IHDR", header);
  return png;
}

// A zlib stream of stored (uncompressed) blocks.
std::string Stored(std::string_view raw) {
  // Read as a big-endian number, the two header bytes are 30721 = 31 * 991; zlib rejects a header
  // that is not a multiple of 31.
  std::string out = "\x78\x01";
  do {
    // A stored block's length field has 16 bits, so 70000 bytes become a block of 65535 and a last
    // one of 4465. Empty input still gets one final block, since the loop tests at its end.
    const size_t n = std::min<size_t>(raw.size(), 65535);
    const bool last = n == raw.size();
    out += static_cast<char>(last ? 1 : 0);
    Put16Little(out, static_cast<uint16_t>(n));
    // The length is repeated with its bits inverted, as a check: 5 is followed by 0xFFFA.
    Put16Little(out, static_cast<uint16_t>(~n & 0xFFFF));
    out += raw.substr(0, n);
    raw.remove_prefix(n);
  } while (!raw.empty());
  return out;
}

}  // namespace

// A 2 x 3 image has 3 * (1 + 2 * 4) = 27 raw bytes, so memory grows with the claimed size here.
std::string PngImage(uint32_t width, uint32_t height) {
  std::string png = PngSignatureAndHeader(width, height);
  // Each row: filter byte 0, then transparent black pixels.
  const std::string raw(static_cast<size_t>(height) * (1 + static_cast<size_t>(width) * 4), '\0');
  std::string data = Stored(raw);
  Put32Big(data, Adler32(raw));
  PutChunk(png, "IDAT", data);
  PutChunk(png, "IEND", "");
  return png;
}

// The stream is well formed but empty: chunk lengths and checksums match, and only the rows are
// missing.
std::string PngHeader(uint32_t width, uint32_t height) {
  std::string png = PngSignatureAndHeader(width, height);
  std::string data = Stored("");
  Put32Big(data, Adler32(""));
  PutChunk(png, "IDAT", data);
  PutChunk(png, "IEND", "");
  return png;
}

std::string GifHeader(uint16_t width, uint16_t height) {
  std::string gif = "GIF89a";
  Put16Little(gif, width);
  Put16Little(gif, height);
  gif += std::string("\x00\x00\x00", 3);  // no global colour table
  gif += ',';
  Put16Little(gif, 0);
  Put16Little(gif, 0);
  // The single frame claims the full canvas too, so its size agrees with the screen size above.
  Put16Little(gif, width);
  Put16Little(gif, height);
  gif += std::string("\x00\x02\x02\x44\x01\x00;", 7);
  return gif;
}

std::string BmpHeader(int32_t width, int32_t height) {
  std::string bmp = "BM";
  // File size and pixel offset are both 54, the 14 bytes of file header plus 40 of info header, so
  // the file ends where its pixels would start.
  Put32Little(bmp, 54);
  Put32Little(bmp, 0);
  Put32Little(bmp, 54);
  Put32Little(bmp, 40);
  Put32Little(bmp, static_cast<uint32_t>(width));
  Put32Little(bmp, static_cast<uint32_t>(height));
  Put16Little(bmp, 1);
  Put16Little(bmp, 24);
  for (int i = 0; i < 6; ++i) Put32Little(bmp, 0);
  return bmp;
}

std::string JpegHeader(uint16_t width, uint16_t height) {
  std::string jpeg = "\xFF\xD8";
  jpeg += "\xFF\xE0";
  // Segment lengths include their own two bytes: 16 is 2 + 14, and 67 below is 2 + 1 + 64.
  Put16Big(jpeg, 16);
  jpeg += std::string("JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 14);
  jpeg += "\xFF\xDB";
  Put16Big(jpeg, 67);
  jpeg += '\0';
  jpeg += std::string(64, '\x01');
  jpeg += "\xFF\xC0";  // baseline frame: one 8-bit component
  Put16Big(jpeg, 11);
  jpeg += '\x08';
  // The frame header takes height before width.
  Put16Big(jpeg, height);
  Put16Big(jpeg, width);
  jpeg += std::string("\x01\x01\x11\x00", 4);
  // One DC and one AC table, each with a single one-bit code for symbol 0. The length 20 is 2 + 1
  // + 16 code counts + 1 symbol.
  for (const char table : {'\x00', '\x10'}) {
    jpeg += "\xFF\xC4";
    Put16Big(jpeg, 20);
    jpeg += table;
    jpeg += '\x01';
    jpeg += std::string(15, '\0');
    jpeg += '\0';
  }
  jpeg += "\xFF\xDA";
  Put16Big(jpeg, 8);
  jpeg += std::string("\x01\x01\x00\x00\x3F\x00", 6);
  // Zero bits decode to symbol 0, two bits to a block, so these 100 bytes carry at most 400
  // blocks.
  jpeg += std::string(100, '\0');
  jpeg += "\xFF\xD9";
  return jpeg;
}

std::string TiffHeader(uint32_t width, uint32_t height) {
  std::string tiff = std::string("II*\0", 4);
  Put32Little(tiff, 8);
  // TIFF wants directory entries in ascending tag order. Rows per strip equals the height, so one
  // strip stands for the whole image.
  const struct {
    uint16_t tag, type;
    uint32_t value;
  } entries[] = {{256, 4, width}, {257, 4, height}, {258, 3, 8},    {259, 3, 1},    {262, 3, 1},
                 {273, 4, 200},   {277, 3, 1},      {278, 4, height}, {279, 4, 10}};
  Put16Little(tiff, static_cast<uint16_t>(std::size(entries)));
  for (const auto& entry : entries) {
    Put16Little(tiff, entry.tag);
    Put16Little(tiff, entry.type);
    Put32Little(tiff, 1);
    Put32Little(tiff, entry.value);
  }
  Put32Little(tiff, 0);
  // The directory ends at 8 + 2 + 9 * 12 + 4 = 122; this padding takes the file to 422 bytes, so
  // the strip at 200 with its 10 bytes lies inside it.
  tiff += std::string(300, '\0');
  return tiff;
}

std::string XpmHeader(uint32_t width, uint32_t height) {
  return "/* XPM */\nstatic char * bomb[] = {\n\"" + std::to_string(width) + " " + std::to_string(height) +
         " 1 1\",\n\"a c #000000\",\n\"a\"};\n";
}

std::string SvgHeader(uint32_t width, uint32_t height) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
         std::to_string(height) + "\"><rect width=\"10\" height=\"10\"/></svg>";
}

}  // namespace virelo::test
