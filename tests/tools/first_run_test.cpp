// The panel and virelo-engine started outside an X session.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_command.h"

namespace {

TEST(FirstRun, WithoutADisplayBothProgramsSayWhyInOneLineAndEndWith1) {
  for (const char* program : {"virelo", "virelo-engine"}) {
    // DISPLAY is tried both removed and set to an empty string, so an empty value must count as
    // not set.
    for (const char* unset : {"env -u DISPLAY", "env DISPLAY="}) {
      const virelo::test::CommandRun run =
          virelo::test::RunCommand(std::string(unset) + " " + VIRELO_PROGRAM_FOLDER + "/" + program + " 2>&1");
      // With 2>&1 the comparison below covers both output streams.
      EXPECT_EQ(run.exitCode, 1) << program << " with " << unset;
      EXPECT_EQ(run.output, "Virelo needs an X11 display; DISPLAY is not set.\n") << program << " with " << unset;
    }
  }
}

}  // namespace
