/*
 * Checks how an icon string from the configuration becomes a decoded image and how the result is
 * kept. GetSegmentIcon turns the string into a path, loads the file and records the outcome,
 * failure included, in Engine().iconCache under that exact string. That cache and configFolder
 * belong to the one engine state, not to the fixture, so the checks on the cache's size rely on it
 * being empty when a test begins.
 */
#include "engine/wheel/segment_icon.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/config/text.h"
#include "engine/core/engine_state.h"
#include "engine/platform/file_system.h"
#include "tests/support/files.h"
#include "tests/support/images.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

class SegmentIconTest : public ::testing::Test {
 protected:
  // Members are constructed before this body runs, so folder_ already has its path.
  SegmentIconTest() { Engine().configFolder = FromUtf8(folder_.path()); }
  std::string Path(const std::string& name) const { return folder_.path() + "/" + name; }
  test::TempFolder folder_;
};

TEST_F(SegmentIconTest, AnEmptyIconStringIsNoIconAndNotRemembered) {
  EXPECT_EQ(GetSegmentIcon(u""), nullptr);
  EXPECT_TRUE(Engine().iconCache.empty());
}

TEST_F(SegmentIconTest, RelativePathsAreTakenFromTheConfigFolder) {
  std::filesystem::create_directory(Path("icons"));
  test::WriteSolidPng(Path("icons/a.png"), 20, 10, 0x80402010);
  const Image* icon = GetSegmentIcon(u"icons/a.png");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->width, 20);
  EXPECT_EQ(icon->height, 10);
  ASSERT_EQ(icon->pixels.size(), 200u);
  EXPECT_EQ(icon->pixels[0], 0x80402010u);
}

TEST_F(SegmentIconTest, WithoutAFolderSetAWritableProgramFolderIsTheConfigFolder) {
  Engine().configFolder.clear();
  // The process id keeps test processes that share the program folder from using the same file.
  const std::string name = "segment-icon-test-" + std::to_string(getpid()) + ".png";
  const std::string path = ToUtf8(FolderOfPath(ExecutablePath())) + "/" + name;
  test::WriteSolidPng(path, 4, 4, 0xFF0000FF);
  const Image* icon = GetSegmentIcon(FromUtf8(name));
  // Removed before the assertions, since a failed ASSERT leaves the test at once and the file
  // would stay in the program folder.
  std::filesystem::remove(path);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->pixels[0], 0xFF0000FFu);
}

TEST_F(SegmentIconTest, RootedAndDriveLetterPathsAreTakenAsGiven) {
  test::WriteSolidPng(Path("abs.png"), 3, 3, 0xFFFFFFFF);
  EXPECT_NE(GetSegmentIcon(FromUtf8(Path("abs.png"))), nullptr);

  // A colon second or a backslash first makes the name a path of its own, relative to the
  // current folder rather than the configuration folder.
  for (const char* name : {"c:one.png", "c:two.png", "\\three.png"}) test::WriteSolidPng(Path(name), 3, 3, 0xFFFFFFFF);
  // The file exists in the configuration folder but not in the current one, so null shows where
  // the name was looked up. This failure is now remembered, which is why the lookup after the
  // folder change uses another name.
  EXPECT_EQ(GetSegmentIcon(u"c:one.png"), nullptr);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder_.path());
  EXPECT_NE(GetSegmentIcon(u"c:two.png"), nullptr);
  EXPECT_NE(GetSegmentIcon(u"\\three.png"), nullptr);
  // The current folder is process-wide, and folder_ is deleted when the test ends.
  std::filesystem::current_path(before);
}

TEST_F(SegmentIconTest, EachStringIsLoadedOnceAndKeepsItsFirstImage) {
  test::WriteSolidPng(Path("a.png"), 2, 2, 0xFF00FF00);
  const Image* first = GetSegmentIcon(u"a.png");
  ASSERT_NE(first, nullptr);
  test::WriteSolidPng(Path("a.png"), 5, 5, 0xFFFF0000);
  // The same pointer comes back although the file is now 5 x 5; later the file can even be
  // missing, because a known string is answered from the cache.
  EXPECT_EQ(GetSegmentIcon(u"a.png"), first);
  EXPECT_EQ(first->width, 2);
  std::filesystem::remove(Path("a.png"));
  EXPECT_EQ(GetSegmentIcon(u"a.png"), first);
  EXPECT_EQ(Engine().iconCache.size(), 1u);
}

TEST_F(SegmentIconTest, AFailedLoadIsRememberedAndNeverRetried) {
  EXPECT_EQ(GetSegmentIcon(u"later.png"), nullptr);
  test::WriteSolidPng(Path("later.png"), 2, 2, 0xFF00FF00);
  EXPECT_EQ(GetSegmentIcon(u"later.png"), nullptr);
  ASSERT_EQ(Engine().iconCache.size(), 1u);
  // The failure takes up an entry with a null image, and that entry answers the second request
  // although the file exists by then.
  EXPECT_EQ(Engine().iconCache[0].image, nullptr);
}

TEST_F(SegmentIconTest, StringsAreComparedExactly) {
  test::WriteSolidPng(Path("a.png"), 2, 2, 0xFF00FF00);
  // Needs a file system that tells upper from lower case; otherwise this would overwrite a.png.
  test::WriteSolidPng(Path("A.png"), 3, 3, 0xFF00FF00);
  const Image* lower = GetSegmentIcon(u"a.png");
  const Image* upper = GetSegmentIcon(u"A.png");
  ASSERT_NE(lower, nullptr);
  ASSERT_NE(upper, nullptr);
  EXPECT_NE(lower, upper);
  // "./a.png" names the same file as "a.png" but is a different string, so it becomes the third
  // entry.
  EXPECT_EQ(GetSegmentIcon(u"./a.png"), GetSegmentIcon(u"./a.png"));
  EXPECT_EQ(Engine().iconCache.size(), 3u);
}

// A 2 x 1 bottom-up 24-bit BMP: blue then red.
std::string TinyBmp() {
  std::string bmp = "BM";
  const auto add32 = [&](uint32_t v) {
    // Lowest byte first, as BMP stores its numbers: 62 becomes 3E 00 00 00.
    for (int i = 0; i < 4; ++i) bmp += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  const auto add16 = [&](uint16_t v) {
    bmp += static_cast<char>(v & 0xFF);
    bmp += static_cast<char>(v >> 8);
  };
  // File size: 14 bytes of file header, 40 of info header and 8 of pixels, 62 in all. The pixels
  // start at 54, written two fields on.
  add32(14 + 40 + 8);
  add32(0);
  add32(14 + 40);
  add32(40);
  add32(2);
  add32(1);
  add16(1);
  add16(24);
  // Six zero fields of 4 bytes fill the info header: 16 bytes are written before them, and 16 + 24
  // = 40.
  for (int i = 0; i < 6; ++i) add32(0);
  // Pixels are stored blue, green, red. Two of them take 6 bytes, and a row is padded to a
  // multiple of 4, hence 8. The explicit length is needed because the literal contains zero bytes,
  // at which the string would otherwise end.
  bmp += std::string("\xFF\x00\x00\x00\x00\xFF\x00\x00", 8);
  return bmp;
}

TEST_F(SegmentIconTest, CommonFormatsBesidesPngLoadAndOtherFilesDoNot) {
  test::WriteFile(Path("tiny.bmp"), TinyBmp());
  const Image* bmp = GetSegmentIcon(u"tiny.bmp");
  ASSERT_NE(bmp, nullptr);
  ASSERT_EQ(bmp->pixels.size(), 2u);
  // The file has no alpha, so the loader has to supply FF; the rest reads red, green, blue from
  // the high byte down.
  EXPECT_EQ(bmp->pixels[0], 0xFF0000FFu);
  EXPECT_EQ(bmp->pixels[1], 0xFFFF0000u);

  test::WriteFile(Path("text.png"), "not an image");
  std::filesystem::create_directory(Path("folder.png"));
  EXPECT_EQ(GetSegmentIcon(u"text.png"), nullptr);
  EXPECT_EQ(GetSegmentIcon(u"folder.png"), nullptr);
  // Ten characters: the 8 of "tiny.bmp", a zero and an x. Cutting the string at the zero would
  // find the valid file, so null shows that it is not cut.
  EXPECT_EQ(GetSegmentIcon(std::u16string(u"tiny.bmp\0x", 10)), nullptr);
}

}  // namespace
}  // namespace virelo
