/*
 * Plays Open steps and reads back what the started program recorded about itself: its arguments,
 * folder, session, input, descriptors and environment. The recording program is copied under the
 * name a test needs, and learns from an environment variable where to write. The fixture changes
 * PATH and the data folders before a step is played, because lookups and started programs take
 * them from this process's environment. Warnings are collected by a handler, and leftover child
 * processes are looked for in /proc.
 */
#include <dirent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/config/text.h"
#include "engine/core/control_api.h"
#include "engine/input/action_runner.h"
#include "tests/input/input_fixture.h"
#include "tests/support/files.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

using test::Function;
using test::KeyStep;
using test::OpenStep;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// What the test's recording program wrote down about how it was started.
struct Record {
  std::vector<std::string> arguments;
  std::string folder;
  bool sessionLeader = false;
  std::string input;
  // The open descriptors by number, with a space after each one.
  std::string descriptors;
  std::vector<std::string> environment;
};

// Reads lines of a name, a tab and a value. Lines named arg or env may repeat and are kept in
// order, while for other names the last one counts. Unknown names are skipped.
Record ParseRecord(const std::string& text) {
  Record record;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t tab = line.find('\t');
    // A line without a tab is all name, and its value is empty.
    const std::string name = line.substr(0, tab), value = tab == std::string::npos ? "" : line.substr(tab + 1);
    if (name == "arg") record.arguments.push_back(value);
    if (name == "cwd") record.folder = value;
    if (name == "session leader") record.sessionLeader = value == "yes";
    if (name == "input") record.input = value;
    if (name == "descriptors") record.descriptors = value;
    if (name == "env") record.environment.push_back(value);
  }
  return record;
}

// Guards the list below, which the handler fills while a run is playing and the test empties.
std::mutex warningsLock;
std::vector<std::string> warnings;

// The handler is a plain function with no object to write to, so the warnings are kept at file
// level.
void RecordWarning(const char16_t*, const char16_t* text) {
  std::lock_guard lock(warningsLock);
  warnings.push_back(ToUtf8(text));
}

// Open steps as the engine plays them, on a PATH whose first folder is the test's own (with a
// stand-in xdg-open), and with desktop entries in a data folder of the test's own.
class OpenStepTest : public test::InputTest {
 protected:
  // GIO reads the data folders once a process.
  static void SetUpTestSuite() {
    data_ = new test::TempFolder;
    std::filesystem::create_directories(data_->path() + "/applications");
    // Has to be set before the first lookup in this process; a later change would go unnoticed.
    setenv("XDG_DATA_HOME", data_->path().c_str(), 1);
    // A folder that does not exist, so entries installed on the machine cannot be found in place
    // of the test's own.
    setenv("XDG_DATA_DIRS", (data_->path() + "/none").c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }

  // PATH may be unset, and a std::string must not be built from a null pointer.
  OpenStepTest() : previousPath_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    setenv("PATH", (bin_.path() + ":" + previousPath_).c_str(), 1);
    // Started programs inherit this variable, which is how the recorder learns where to write.
    setenv("VIRELO_OPEN_RECORD", RecordFile().c_str(), 1);
    setenv("VIRELO_TEST_MARK", "zażółć gęślą", 1);
    OverlaySetWarningHandler(RecordWarning);
    std::lock_guard lock(warningsLock);
    warnings.clear();
  }
  ~OpenStepTest() override {
    OverlaySetWarningHandler(nullptr);
    setenv("PATH", previousPath_.c_str(), 1);
    unsetenv("VIRELO_OPEN_RECORD");
  }

  std::string RecordFile() const { return bin_.path() + "/record"; }

  // A copy of the recording program at path.
  static void InstallRecorder(const std::string& path) {
    std::filesystem::copy_file(VIRELO_OPEN_RECORDER, path, std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
  }
  void InstallXdgOpen() { InstallRecorder(bin_.path() + "/xdg-open"); }
  static void WriteDesktopEntry(const std::string& id, const std::string& lines) {
    test::WriteFile(data_->path() + "/applications/" + id,
                    "[Desktop Entry]\nType=Application\nName=Nagrywacz\n" + lines);
  }

  // Plays one Open step and waits for what it started to write its record.
  Record Open(const std::u16string& target) {
    // Without this the wait below would be satisfied by the record of the previous step.
    std::remove(RecordFile().c_str());
    RunAction(Function({OpenStep(target)}, 0), 0);
    // ReadFile gives this text for a file that does not exist. ASSERT cannot be used in a function
    // that returns a value, so after a failure the caller gets an empty record and its own checks
    // fail too.
    EXPECT_TRUE(test::PumpUntil([&] { return test::ReadFile(RecordFile()) != "<missing>"; }))
        << "nothing was started for " << ToUtf8(target);
    return ParseRecord(test::ReadFile(RecordFile()));
  }

  // The run ends, and with it any warning it gives, once a key step after the Open step is seen.
  std::vector<std::string> WarningsOf(const std::u16string& target) {
    // A recorder for this call alone: the two events of an earlier call would otherwise satisfy
    // the wait at once.
    test::InputRecorder recorder(xvfb_.display());
    RunAction(Function({OpenStep(target), KeyStep(u"a", StepClick)}, 0), 0);
    EXPECT_THAT(test::Describe(recorder.WaitFor(2)), ElementsAre(Key('+', 'a'), Key('-', 'a')));
    std::lock_guard lock(warningsLock);
    // Handed over and emptied in one step, so the next target starts with no warnings.
    return std::exchange(warnings, {});
  }

  // Children of this process but the X server, those that ended and were never waited for included.
  std::vector<pid_t> OtherChildren() const {
    std::vector<pid_t> children;
    DIR* proc = opendir("/proc");
    while (const dirent* entry = proc ? readdir(proc) : nullptr) {
      const pid_t pid = std::atoi(entry->d_name);
      // Entries of /proc that are not processes have names that atoi turns into 0.
      if (pid <= 0 || pid == xvfb_.pid()) continue;
      std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
      std::string line;
      std::getline(stat, line);
      // The program name stands in parentheses and may itself contain spaces or parentheses, so
      // the fields are read from after the last one. In "12 (a) b) S 7" that leaves state S and
      // parent 7.
      const size_t name_end = line.rfind(')');
      // A process can end between the listing and the read, which leaves an empty line.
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
    // Polled, because a program that has written its record may still be ending or waiting to be
    // collected.
    return test::PumpUntil([&] { return OtherChildren().empty(); });
  }

  // Started as a program of its own: in its own session, with the user's environment, input
  // from nowhere and no descriptor of ours.
  void ExpectStartedApart(const Record& record) {
    EXPECT_TRUE(record.sessionLeader);
    EXPECT_EQ(record.input, "/dev/null");
    // Anything beyond the three standard descriptors would be one leaked from this process, such
    // as its connection to the X server.
    EXPECT_EQ(record.descriptors, "0 1 2 ");
    EXPECT_THAT(record.environment, Contains("VIRELO_TEST_MARK=zażółć gęślą"));
    EXPECT_THAT(record.environment, Contains("PATH=" + bin_.path() + ":" + previousPath_));
    EXPECT_TRUE(NoChildLeft()) << "a started program was not waited for";
  }

  static test::TempFolder* data_;
  test::TempFolder bin_;
  std::string previousPath_;
};

test::TempFolder* OpenStepTest::data_ = nullptr;

// Full of characters that a shell would act on, the touch among them, so a target passed through a
// shell would leave a file named gotcha or arrive altered. It has no slash, so it can serve as a
// file name as well.
const std::string kShellish = "a b; touch gotcha && echo 'x' \"y\" $HOME `id` $(id) | > * \\ zażółć";

TEST_F(OpenStepTest, AddressesDocumentsAndFoldersReachXdgOpenAsItsOneArgument) {
  InstallXdgOpen();
  const std::string document = bin_.path() + "/" + kShellish;
  // The document and the folder really exist, unlike the file address with /brak/, which is passed
  // on all the same.
  test::WriteFile(document, "treść");
  std::filesystem::create_directory(bin_.path() + "/Obrazy i zdjęcia");
  const std::string targets[] = {"https://example.org/szukaj?q=a b&x=1#koniec", "mailto:ala@example.org",
                                 "file:///brak/" + kShellish, document, bin_.path() + "/Obrazy i zdjęcia"};
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    const Record record = Open(FromUtf8(target));
    // The target is a single argument, spaces and quotes included.
    EXPECT_THAT(record.arguments, ElementsAre("xdg-open", target));
    ExpectStartedApart(record);
  }
  // The touch would have worked in the current folder of whatever ran it, so both likely places
  // are checked.
  EXPECT_FALSE(std::filesystem::exists("gotcha"));
  EXPECT_FALSE(std::filesystem::exists(bin_.path() + "/gotcha"));
}

TEST_F(OpenStepTest, ProgramsStartByNameAndByPathWithTheTargetAsArgvZeroAlone) {
  InstallRecorder(bin_.path() + "/nagrywacz");
  // Found through PATH by its whole name: the spaces do not split it into a program and arguments.
  InstallRecorder(bin_.path() + "/" + kShellish);
  test::TempFolder elsewhere;
  // In a folder that is not on PATH, so its full path is the way to reach it.
  InstallRecorder(elsewhere.path() + "/program z dala");
  const struct {
    std::string target, argv0;
  } cases[] = {
      {"nagrywacz", "nagrywacz"},
      {kShellish, kShellish},
      {elsewhere.path() + "/program z dala", elsewhere.path() + "/program z dala"},
  };
  for (const auto& [target, argv0] : cases) {
    SCOPED_TRACE(target);
    const Record record = Open(FromUtf8(target));
    EXPECT_THAT(record.arguments, ElementsAre(argv0));
    ExpectStartedApart(record);
  }
  EXPECT_FALSE(std::filesystem::exists("gotcha"));
}

TEST_F(OpenStepTest, ADesktopEntryStartsItsExecInItsFolder) {
  test::TempFolder apps, folder;
  const std::string program = apps.path() + "/nagrywacz z wpisu";
  InstallRecorder(program);
  // The program's path contains a space and has to be quoted in Exec. %U stands for a list of
  // addresses; there are none, so it vanishes and --z-wpisu stays the one argument.
  WriteDesktopEntry("virelo-nagrywacz.desktop", "Exec=\"" + program + "\" --z-wpisu %U\nPath=" + folder.path() + "\n");
  // The entry is found with its ending and without it.
  for (const std::u16string target : {u"virelo-nagrywacz.desktop", u"virelo-nagrywacz"}) {
    SCOPED_TRACE(ToUtf8(target));
    const Record record = Open(target);
    EXPECT_THAT(record.arguments, ElementsAre(program, "--z-wpisu"));
    // The temporary folder may be reached through a symbolic link, while a process reports its
    // folder with links resolved.
    EXPECT_EQ(record.folder, std::filesystem::canonical(folder.path()).string());
    ExpectStartedApart(record);
  }
}

TEST_F(OpenStepTest, VireloInspectPlayStartsTheProgramOfAnOpenStep) {
  InstallRecorder(bin_.path() + "/nagrywacz");
  WriteProgramFile("wheels.json",
                   R"({"wheels":[{"name":"G","actions":[{"name":"Start","steps":[{"open":"nagrywacz"}]}]}]})");
  const test::CommandRun run = test::RunCommand(std::string(VIRELO_PROGRAM_FOLDER) + "/virelo-inspect play '" +
                                                ProgramFile("wheels.json") + "' G Start");
  EXPECT_EQ(run.exitCode, 0);
  // The tool does not wait for the program it starts, so the record may appear after the tool has
  // ended.
  ASSERT_TRUE(test::PumpUntil([&] { return test::ReadFile(RecordFile()) != "<missing>"; }));
  const Record record = ParseRecord(test::ReadFile(RecordFile()));
  EXPECT_THAT(record.arguments, ElementsAre("nagrywacz"));
  // Checked singly and not with ExpectStartedApart, because the program was started by the tool
  // and is no child of this process.
  EXPECT_TRUE(record.sessionLeader);
  EXPECT_EQ(record.descriptors, "0 1 2 ");
}

// GIO looks for gnome-terminal first, in PATH order: the test's own comes first.
TEST_F(OpenStepTest, ADesktopEntryForATerminalStartsInATerminal) {
  InstallRecorder(bin_.path() + "/gnome-terminal");
  WriteDesktopEntry("virelo-w-terminalu.desktop", "Exec=/usr/bin/top -d 5\nTerminal=true\n");
  const Record record = Open(u"virelo-w-terminalu.desktop");
  ASSERT_GE(record.arguments.size(), 3u);
  EXPECT_EQ(record.arguments.front(), bin_.path() + "/gnome-terminal");
  // What stands between the terminal's name and the command is GIO's choice, so just the last
  // three arguments are compared.
  EXPECT_THAT(std::vector<std::string>(record.arguments.end() - 3, record.arguments.end()),
              ElementsAre("/usr/bin/top", "-d", "5"));
  ExpectStartedApart(record);
}

TEST_F(OpenStepTest, ATargetThatIsNothingIsNamedInAWarningAndNothingStarts) {
  InstallXdgOpen();
  InstallRecorder(bin_.path() + "/nagrywacz");
  // Hidden=true means that the entry counts as deleted, even though its file is there.
  WriteDesktopEntry("virelo-ukryty.desktop", "Exec=/bin/true\nHidden=true\n");
  // The program nagrywacz exists, but with an option behind it the whole text is taken as one
  // name, which does not. An address without a scheme is not handed to xdg-open either.
  const std::u16string targets[] = {u"nic-takiego", u"nagrywacz --opcja", FromUtf8(bin_.path() + "/brak.pdf"),
                                    u"virelo-ukryty.desktop", u"www.example.org"};
  for (const std::u16string& target : targets) {
    SCOPED_TRACE(ToUtf8(target));
    // One warning for each target, with its text in Polish quotation marks.
    EXPECT_THAT(WarningsOf(target), ElementsAre(HasSubstr("„" + ToUtf8(target) + "”")));
  }
  // Both recorders were installed and would have written this file, so its absence covers all the
  // targets together.
  EXPECT_EQ(test::ReadFile(RecordFile()), "<missing>");
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(OpenStepTest, AMissingOrFailingXdgOpenDoesNotStopTheRun) {
  // The missing case has to come first, because the failing one leaves an xdg-open in the folder.
  for (const bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "missing" : "failing");
    if (missing) {
      // The test's folder alone, still empty, so an xdg-open installed on the machine is not
      // found.
      setenv("PATH", bin_.path().c_str(), 1);
    } else {
      setenv("PATH", (bin_.path() + ":" + previousPath_).c_str(), 1);
      test::WriteFile(bin_.path() + "/xdg-open", "#!/bin/sh\nexit 3\n");
      ASSERT_EQ(chmod((bin_.path() + "/xdg-open").c_str(), 0755), 0);
    }
    // That the run went on is checked inside: WarningsOf waits for the key step that follows the
    // Open step.
    const std::vector<std::string> seen = WarningsOf(u"https://example.org");
    if (missing) {
      EXPECT_THAT(seen, ElementsAre(HasSubstr("xdg-open")));
    } else {
      // The program did start, so its exit code of 3 leads to no warning.
      EXPECT_THAT(seen, IsEmpty());
    }
    EXPECT_TRUE(NoChildLeft());
  }
}

}  // namespace
}  // namespace virelo
