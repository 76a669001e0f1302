#include <dirent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/config/text.h"
#include "engine/input/action_runner.h"
#include "tests/input/input_fixture.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

using ::testing::ElementsAre;
using test::Function;
using test::KeyStep;
using test::OpenStep;

// Open steps start the xdg-open that comes first on PATH: here one of the test's own.
class OpenStepTest : public test::InputTest {
 protected:
  OpenStepTest() : previousPath_(std::getenv("PATH") ? std::getenv("PATH") : "") {}
  ~OpenStepTest() override { setenv("PATH", previousPath_.c_str(), 1); }

  void InstallXdgOpen(const std::string& body) {
    const std::string path = bin_.path() + "/xdg-open";
    test::WriteFile(path, "#!/bin/sh\n" + body);
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    UseOnlyOurPath(false);
  }
  void UseOnlyOurPath(bool only) {
    setenv("PATH", (only ? bin_.path() : bin_.path() + ":" + previousPath_).c_str(), 1);
  }
  std::string ArgumentsFile() const { return bin_.path() + "/arguments"; }

  // Children of this process but the X server, those that ended and were never waited for included.
  std::vector<pid_t> OtherChildren() const {
    std::vector<pid_t> children;
    DIR* proc = opendir("/proc");
    while (const dirent* entry = proc ? readdir(proc) : nullptr) {
      const pid_t pid = std::atoi(entry->d_name);
      if (pid <= 0 || pid == xvfb_.pid()) continue;
      std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
      std::string line;
      std::getline(stat, line);
      const size_t name_end = line.rfind(')');
      if (name_end == std::string::npos) continue;
      char state = 0;
      int parent = 0;
      if (std::sscanf(line.c_str() + name_end + 1, " %c %d", &state, &parent) == 2 && parent == getpid()) {
        children.push_back(pid);
      }
    }
    if (proc) closedir(proc);
    return children;
  }

  bool NoChildLeft() const {
    return test::PumpUntil([&] { return OtherChildren().empty(); });
  }

  test::TempFolder bin_;
  std::string previousPath_;
};

TEST_F(OpenStepTest, TheTargetReachesXdgOpenAsItsOneArgument) {
  InstallXdgOpen("{ printf '%s\\n' \"$#\"; printf '%s\\n' \"$@\"; } > '" + ArgumentsFile() + ".part'\nmv '" +
                 ArgumentsFile() + ".part' '" + ArgumentsFile() + "'\n");
  const std::string gotcha = bin_.path() + "/gotcha";
  const std::u16string targets[] = {
      u"https://example.org/szukaj?q=a b&x=1#koniec",
      u"a b; touch " + FromUtf8(gotcha) + u" && echo 'x' \"y\" $HOME `id` $(id) | > * \\ zażółć",
  };
  for (const std::u16string& target : targets) {
    SCOPED_TRACE(ToUtf8(target));
    std::remove(ArgumentsFile().c_str());
    RunAction(Function({OpenStep(target)}, 0), 0);
    ASSERT_TRUE(test::PumpUntil([&] { return test::ReadFile(ArgumentsFile()) != "<missing>"; }));
    EXPECT_EQ(test::ReadFile(ArgumentsFile()), "1\n" + ToUtf8(target) + "\n");
    EXPECT_TRUE(NoChildLeft()) << "xdg-open was not waited for";
  }
  EXPECT_EQ(test::ReadFile(gotcha), "<missing>");
}

TEST_F(OpenStepTest, AMissingOrFailingXdgOpenDoesNotStopTheRun) {
  for (const bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "missing" : "failing");
    test::InputRecorder recorder(xvfb_.display());
    if (missing) {
      UseOnlyOurPath(true);
    } else {
      InstallXdgOpen("exit 3\n");
    }
    RunAction(Function({OpenStep(u"https://example.org"), KeyStep(u"a", StepClick)}, 0), 0);
    EXPECT_THAT(test::Describe(recorder.WaitFor(2)), ElementsAre(Key('+', 'a'), Key('-', 'a')));
    EXPECT_TRUE(NoChildLeft());
  }
}

}  // namespace
}  // namespace virelo
