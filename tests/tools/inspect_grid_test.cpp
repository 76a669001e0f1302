// virelo-inspect grid, run as users run it.
#include <gtest/gtest.h>

#include <string>

#include "engine/config/text.h"
#include "engine/platform/image_file.h"
#include "tests/support/files.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

test::CommandRun Grid(const std::string& arguments) {
  return test::RunCommand(std::string(VIRELO_PROGRAM_FOLDER) + "/virelo-inspect grid " + arguments + " 2>&1");
}

// Alpha is the top byte of a pixel, so the shift leaves a value from 0 to 255.
uint32_t AlphaAt(const Image& image, int x, int y) {
  return image.pixels[static_cast<size_t>(y) * image.width + x] >> 24;
}

TEST(InspectGrid, WritesTheGridOfALevelForAnArea) {
  test::TempFolder folder;
  const std::string out = folder.path() + "/grid.png";
  // border is the x of a line between two cells: 100 without --level, 200 at level 3. Both runs
  // write to the same path, so the second must replace the first picture.
  for (const auto& [level, border] : {std::pair{"", 100}, std::pair{" --level 3", 200}}) {
    const test::CommandRun run = Grid("400 300 '" + out + "'" + level);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Image picture;
    ASSERT_TRUE(LoadImageFile(FromUtf8(out), picture));
    ASSERT_EQ(picture.width, 400);
    ASSERT_EQ(picture.height, 300);
    EXPECT_EQ(AlphaAt(picture, 20, 20), 28u) << level;        // a cell's fill
    EXPECT_GE(AlphaAt(picture, border, 20), 190u) << level;   // the outline between two cells
  }
}

TEST(InspectGrid, RefusesWhatItCannotDo) {
  test::TempFolder folder;
  const std::string out = "'" + folder.path() + "/grid.png'";
  // A zero size or level is refused like a word that is no number, and --size is an option grid
  // does not take.
  for (const std::string& wrong : {"0 300 " + out, "400 x " + out, std::string("400 300"), "400 300 " + out + " --level 0",
                                  "400 300 " + out + " --size 2", "400 300 " + out + " --level"}) {
    const test::CommandRun run = Grid(wrong);
    EXPECT_EQ(run.exitCode, 64) << wrong;
    EXPECT_NE(run.output.find("virelo-inspect grid W H OUT.png"), std::string::npos) << wrong;
  }
  // 9000 x 10 is a small picture in pixels, so the limit holds for each side and not for the area.
  EXPECT_EQ(Grid("9000 10 " + out).output, "too large: at most 8192 x 8192\n");
  // These arguments are well formed, so the failed write gives 2 and not the usage code 64.
  EXPECT_EQ(Grid("10 10 /nonexistent/folder/grid.png").exitCode, 2);
  // The path is built again because out carries quotes meant for the shell.
  EXPECT_EQ(test::ReadFile(folder.path() + "/grid.png"), "<missing>");
}

}  // namespace
}  // namespace virelo
