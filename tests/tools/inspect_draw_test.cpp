// virelo-inspect draw, run as users run it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/config/text.h"
#include "engine/platform/image_file.h"
#include "tests/support/files.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

using DrawRun = test::CommandRun;

// The command goes through a shell, so callers quote their paths. Standard error is merged into
// the output, which lets a test compare everything the program printed.
DrawRun Draw(const std::string& arguments) {
  return test::RunCommand(std::string(VIRELO_PROGRAM_FOLDER) + "/virelo-inspect draw " + arguments + " 2>&1");
}

class InspectDrawTest : public ::testing::Test {
 protected:
  // One wheel with two functions gives the segments 0 and 1; wheels count from 0, so --wheel 1 is
  // already out of range.
  InspectDrawTest() {
    test::WriteFile(folder_.path() + "/default.json",
                    R"({"wheels": [{"name": "", "actions": [{"name": "A"}, {"name": "B"}]}]})");
  }
  std::string Folder() const { return "'" + folder_.path() + "'"; }
  std::string Out() const { return folder_.path() + "/out.png"; }
  test::TempFolder folder_;
};

// Rows follow each other without gaps. There is no bounds check, so a test asserts the picture's
// size before it reads a pixel.
uint32_t At(const Image& image, int x, int y) { return image.pixels[static_cast<size_t>(y) * image.width + x]; }

TEST_F(InspectDrawTest, WritesTheWheelAsAPngWithAlpha) {
  const DrawRun run = Draw(Folder() + " '" + Out() + "' --segment 1 --cursor 500,400 --dwell 0.5");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "");
  Image picture;
  ASSERT_TRUE(LoadImageFile(FromUtf8(Out()), picture));
  ASSERT_EQ(picture.width, 588);
  ASSERT_EQ(picture.height, 460);
  // (294, 230) is the exact middle of the 588 x 460 picture.
  EXPECT_EQ(At(picture, 294, 230), 0u);         // the hole
  EXPECT_EQ(At(picture, 5, 5), 0u);             // outside the ring
  EXPECT_EQ(At(picture, 450, 330) >> 24, 135u);  // segment 0
  EXPECT_EQ(At(picture, 140, 330) >> 24, 255u);  // segment 1, highlighted
  // Three pixels right of and ten below the --cursor position of 500,400; all bits set is opaque
  // white.
  EXPECT_EQ(At(picture, 503, 410), 0xFFFFFFFFu);  // inside the cursor
}

TEST_F(InspectDrawTest, RefusesWhatItCannotDo) {
  // Exit code 1 stands for a wheel that is not there, 2 for a picture that cannot be written and
  // 64 for a command line that is not understood.
  const struct {
    std::string arguments;
    int exitCode;
    std::string output;
  } cases[] = {
      {"'" + Out() + "' --wheel 1", 1, "no wheel 1: the configuration has 1\n"},
      {"'/nonexistent/folder/out.png'", 2, "unwritable\n"},
      {"/dev/full", 2, "unwritable\n"},
      {"'" + Out() + "' --segment", 64, ""},
      {"'" + Out() + "' --segment x", 64, ""},
      {"'" + Out() + "' --cursor '1;2'", 64, ""},
      {"'" + Out() + "' --dwell 0.5x", 64, ""},
      {"'" + Out() + "' --zoom 2", 64, ""},
  };
  for (const auto& c : cases) {
    const DrawRun run = Draw(Folder() + " " + c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
    // Only the start of the usage text is matched, so the output column stays empty for these
    // cases.
    if (c.exitCode == 64) {
      EXPECT_NE(run.output.find("usage: virelo-inspect"), std::string::npos) << c.arguments;
    } else {
      EXPECT_EQ(run.output, c.output) << c.arguments;
    }
  }
  EXPECT_EQ(test::ReadFile(Out()), "<missing>");
}

TEST_F(InspectDrawTest, AFailedWriteLeavesThePreviousPictureWhole) {
  test::WriteFile(Out(), "the previous picture");
  // A file size limit makes the write fail part-way, as a full disk does.
  const DrawRun run = test::RunCommand("trap '' XFSZ; ulimit -f 4; exec " + std::string(VIRELO_PROGRAM_FOLDER) +
                                       "/virelo-inspect draw " + Folder() + " '" + Out() + "' 2>&1");
  // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the process,
  // so the program lives to report it.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.output, "unwritable\n");
  EXPECT_EQ(test::ReadFile(Out()), "the previous picture");
  // A partly written file left beside the target under a .virelo- name would fail here.
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".virelo-"), std::string::npos) << entry.path();
  }

  // The same command without the limit succeeds, so the limit caused the failure and an existing
  // file can be replaced.
  ASSERT_EQ(Draw(Folder() + " '" + Out() + "'").exitCode, 0);
  Image picture;
  EXPECT_TRUE(LoadImageFile(FromUtf8(Out()), picture));
}

}  // namespace
}  // namespace virelo
