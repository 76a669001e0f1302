// virelo-inspect labels, run as users run it.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "engine/config/text.h"
#include "engine/platform/image_file.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

test::CommandRun Labels(const std::string& arguments) {
  return test::RunCommand(std::string(VIRELO_PROGRAM_FOLDER) + "/virelo-inspect labels " + arguments + " 2>&1");
}

uint32_t At(const Image& image, int x, int y) { return image.pixels[static_cast<size_t>(y) * image.width + x]; }
uint32_t Alpha(uint32_t pixel) { return pixel >> 24; }

TEST(InspectLabelsTest, DrawsTheLabelsOfTheRectanglesOnTheArea) {
  test::TempFolder folder;
  const std::string out = folder.path() + "/labels.png";
  // The second element reaches beyond the area and is cut at its edge.
  const test::CommandRun run = Labels("'" + out + "' 400 300 20,30,120,80 350,250,450,330");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  Image picture;
  ASSERT_TRUE(LoadImageFile(FromUtf8(out), picture));
  ASSERT_EQ(picture.width, 400);
  ASSERT_EQ(picture.height, 300);

  EXPECT_EQ(At(picture, 5, 5), 0u) << "outside every element";
  EXPECT_EQ(Alpha(At(picture, 70, 70)), 22u) << "inside the first element";
  EXPECT_NEAR(Alpha(At(picture, 70, 30)), 215, 30) << "on its outline";
  // The first badge covers (20, 30) to (43, 48); its corner is badge colour, not text. Alpha 235
  // over the element's 22 composes to 237.
  const uint32_t badge = At(picture, 41, 46);
  EXPECT_EQ(Alpha(badge), 237u);
  // #3498DB premultiplied by 235 / 255.
  EXPECT_NEAR(badge >> 16 & 0xFF, 0x34 * 235 / 255, 2);
  EXPECT_NEAR(badge & 0xFF, 0xDB * 235 / 255, 2);
  // The digit is white: somewhere in the badge a pixel is nearly white and opaque.
  bool white = false;
  for (int y = 30; y < 48; ++y) {
    for (int x = 20; x < 43; ++x) white |= At(picture, x, y) >= 0xF0F0F0F0;
  }
  EXPECT_TRUE(white);
  EXPECT_EQ(Alpha(At(picture, 380, 280)), 22u) << "the cut second element";
  EXPECT_EQ(Alpha(At(picture, 352, 252)), 237u) << "its badge";
}

// A 20 x 20 grid of 30 x 20 links: one placement line per label, no two badges meeting.
TEST(InspectLabelsTest, PrintsWhereEachBadgeWentAndOnADenseGridNoneMeet) {
  test::TempFolder folder;
  std::string rectangles;
  for (int k = 0; k < 99; ++k) {
    const int left = 10 + k % 20 * 30, top = 10 + k / 20 * 20;
    rectangles += " " + std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(left + 30) + "," +
                  std::to_string(top + 20);
  }
  const test::CommandRun run = Labels("'" + folder.path() + "/dense.png' 640 440" + rectangles);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::istringstream lines(run.output);
  std::vector<std::array<int, 4>> badges;
  int number = 0, left = 0, top = 0, right = 0, bottom = 0;
  while (lines >> number >> left >> top >> right >> bottom) {
    EXPECT_EQ(number, static_cast<int>(badges.size()) + 1);
    badges.push_back({left, top, right, bottom});
  }
  ASSERT_EQ(badges.size(), 99u);
  for (size_t k = 0; k < badges.size(); ++k) {
    for (size_t j = 0; j < k; ++j) {
      const bool meet = badges[k][0] < badges[j][2] && badges[j][0] < badges[k][2] && badges[k][1] < badges[j][3] &&
                        badges[j][1] < badges[k][3];
      EXPECT_FALSE(meet) << j + 1 << " and " << k + 1;
    }
  }
}

TEST(InspectLabelsTest, ArgumentsItCannotUnderstandGiveTheUsage) {
  test::TempFolder folder;
  const std::string out = "'" + folder.path() + "/labels.png'";
  for (const std::string& arguments : {out + " 400 300 1,2,3", out + " 400 300 1,2,3,4,5", out + " 400 x 1,2,3,4",
                                       out + " 400 300 10,10,5,20", out + " 0 300"}) {
    const test::CommandRun run = Labels(arguments);
    EXPECT_EQ(run.exitCode, 64) << arguments;
    EXPECT_NE(run.output.find("virelo-inspect labels OUT.png W H"), std::string::npos) << arguments;
  }
  const test::CommandRun large = Labels(out + " 100000 300");
  EXPECT_EQ(large.exitCode, 1);
  EXPECT_EQ(large.output, "too large: at most 8192 x 8192\n");
}

}  // namespace
}  // namespace virelo
