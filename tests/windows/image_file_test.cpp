// Icons on Windows go through WIC: what a file's header claims is checked before any pixel is
// decoded, and a PNG written comes back as it was.
#include <gtest/gtest.h>

#include <string>

#include "engine/config/text.h"
#include "engine/platform/image_file.h"
#include "tests/support/files.h"
#include "tests/support/image_bombs.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

class WindowsImageFile : public ::testing::Test {
 protected:
  bool Loads(const std::string& bytes, Image* image = nullptr) {
    const std::string path = folder_.path() + "\\image";
    test::WriteFile(path, bytes);
    Image loaded;
    const bool ok = LoadImageFile(FromUtf8(path), loaded);
    if (image != nullptr) *image = loaded;
    return ok;
  }
  test::TempFolder folder_;
};

TEST_F(WindowsImageFile, APngComesBackAsItWasWritten) {
  const Image written{3, 1, {0xFF102030u, 0x00000000u, 0x80402010u}};
  const std::u16string path = FromUtf8(folder_.path() + "\\round.png");
  ASSERT_TRUE(WritePngFile(path, written));
  Image read;
  ASSERT_TRUE(LoadImageFile(path, read));
  ASSERT_EQ(read.width, 3);
  ASSERT_EQ(read.height, 1);
  EXPECT_EQ(read.pixels[0], written.pixels[0]);
  EXPECT_EQ(read.pixels[1], 0u);
  // Half transparent: straight in the file, premultiplied again on reading, within rounding.
  for (int shift : {0, 8, 16, 24}) {
    EXPECT_NEAR(static_cast<int>(read.pixels[2] >> shift & 0xFF), static_cast<int>(written.pixels[2] >> shift & 0xFF), 1);
  }
}

TEST_F(WindowsImageFile, HeadersClaimingMoreThanTheLimitAreRefusedAndOthersKindsAreNotRead) {
  EXPECT_TRUE(Loads(test::PngImage(kMaxImageSide, 1)));
  const struct {
    const char* what;
    std::string bytes;
  } refused[] = {
      {"PNG wider than the limit", test::PngImage(kMaxImageSide + 1, 1)},
      {"PNG header of a huge image", test::PngHeader(60000, 60000)},
      {"GIF header", test::GifHeader(60000, 60000)},
      {"BMP header", test::BmpHeader(60000, 60000)},
      {"JPEG header", test::JpegHeader(60000, 60000)},
      {"TIFF header", test::TiffHeader(60000, 60000)},
      {"XPM", test::XpmHeader(10, 10)},
      {"SVG", test::SvgHeader(10, 10)},
      {"empty", ""},
  };
  for (const auto& file : refused) EXPECT_FALSE(Loads(file.bytes)) << file.what;
}

}  // namespace
}  // namespace virelo
