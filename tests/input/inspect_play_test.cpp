// virelo-inspect play, run from a terminal to try a function on the desktop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/input/input_fixture.h"

extern char** environ;

namespace virelo {
namespace {

using ::testing::ElementsAre;
using ::testing::Ge;
using ::testing::IsEmpty;

class InspectPlayTest : public test::InputTest {
 protected:
  InspectPlayTest() {
    WriteProgramFile("wheels.json",
                     "{\"wheels\":[{\"name\":\"G\\u0142\\u00f3wne\",\"actions\":["
                     "{\"name\":\"Inna\",\"steps\":[{\"key\":\"b\"}]},"
                     "{\"name\":\"Skok\",\"delay\":0,\"steps\":[{\"key\":\"a\",\"action\":\"hold\",\"value\":200},"
                     "{\"key\":\"lmb\"}]}]}]}");
  }

  // The exit code once the program has ended.
  int Play(const std::string& wheel, const std::string& function) {
    std::vector<std::string> args = {std::string(VIRELO_PROGRAM_FOLDER) + "/virelo-inspect", "play",
                                     ProgramFile("wheels.json"), wheel, function};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(InspectPlayTest, PlaysTheFunctionAfterTheVoiceDelayAndEndsWithIt) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Play("Główne", "Skok"), 0);
  EXPECT_THAT(test::MsSince(start), Ge(100 + 200 + 60));
  EXPECT_THAT(test::Describe(recorder_.WaitFor(4)),
              ElementsAre(Key('+', 'a'), Key('-', 'a'), Button('+', 1), Button('-', 1)));
}

TEST_F(InspectPlayTest, AnUnknownFunctionPlaysNothing) {
  EXPECT_EQ(Play("Główne", "skok"), 1);
  EXPECT_EQ(Play("Inne", "Skok"), 1);
  // The tool waits for the server to take each event it sends, so all of it is in by its end.
  EXPECT_THAT(recorder_.ReadSoFar(), IsEmpty());
}

}  // namespace
}  // namespace virelo
