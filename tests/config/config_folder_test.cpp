// Where the engine keeps the user's files, seen from outside: virelo-inspect run from a program
// folder that the user may or may not write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/config/starter_files.h"
#include "tests/support/files.h"
#include "tests/support/sandbox.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

namespace fs = std::filesystem;

// The id the program runs under in the OtherOwner cases, where it owns the home, settings and
// working folders but not the program folder.
constexpr uid_t kOtherUser = 65534;

enum class ProgramFolderKind { Writable, ReadOnlyMount, OtherOwner };
// Unset and Relative must lead to the same place: a relative XDG_CONFIG_HOME counts as none.
enum class ConfigVariable { Set, Unset, Relative };

struct FolderCase {
  const char* name;
  ProgramFolderKind program;
  ConfigVariable variable;
};

// GoogleTest finds this by argument lookup and prints the case's name in messages, not its raw
// bytes.
void PrintTo(const FolderCase& folderCase, std::ostream* out) { *out << folderCase.name; }

// Directory order is unspecified, so the names are sorted before they are compared with a fixed
// list. Only the top level is listed, which is enough to notice a stray subfolder.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A path that cannot be examined gives 0, so a missing folder fails a comparison with 0700.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class ConfigFolderRule : public ::testing::TestWithParam<FolderCase> {
 protected:
  void SetUp() override {
    if (!test::CanSandbox()) GTEST_SKIP() << "needs root and mount namespaces for read-only mounts and other users";
    // Lets kOtherUser pass through the temporary folder to the ones inside it.
    fs::permissions(root_.path(), fs::perms(0755));
    for (const std::string& folder : {program_, home_, xdg_, work_}) fs::create_directory(folder);
    // The program is copied so that the folder it runs from is one the test controls, and starts
    // with nothing else in it.
    fs::copy_file(fs::path(VIRELO_PROGRAM_FOLDER) / "virelo-inspect", program_ + "/virelo-inspect");
    if (GetParam().program == ProgramFolderKind::OtherOwner) {
      // The program folder stays root's; everything of the user's own is the user's.
      for (const std::string& folder : {home_, xdg_, work_}) ASSERT_EQ(chown(folder.c_str(), kOtherUser, kOtherUser), 0);
      sandbox_.user = kOtherUser;
    }
    // Permission bits do not hold root back, so this case uses a read-only mount.
    if (GetParam().program == ProgramFolderKind::ReadOnlyMount) sandbox_.readOnly = {program_};
    sandbox_.workingFolder = work_;
    sandbox_.environment = {{"HOME", home_}};
    switch (GetParam().variable) {
      case ConfigVariable::Set: sandbox_.environment.push_back({"XDG_CONFIG_HOME", xdg_}); break;
      case ConfigVariable::Unset: sandbox_.environment.push_back({"XDG_CONFIG_HOME", std::nullopt}); break;
      // Resolved against the working folder this would give work_/relative/config, which the test
      // would notice because work_ must stay empty.
      case ConfigVariable::Relative: sandbox_.environment.push_back({"XDG_CONFIG_HOME", "relative/config"}); break;
    }
  }

  std::pair<int, std::string> InspectConfig() {
    return test::RunSandboxed(sandbox_, {program_ + "/virelo-inspect", "config"});
  }

  // A writable program folder wins even when XDG_CONFIG_HOME is set. Otherwise only an absolute
  // XDG_CONFIG_HOME is followed: a read-only mount with "relative/config" gives
  // home_/.config/virelo.
  std::string ExpectedFolder() const {
    if (GetParam().program == ProgramFolderKind::Writable) return program_;
    return GetParam().variable == ConfigVariable::Set ? xdg_ + "/virelo" : home_ + "/.config/virelo";
  }

  // Declared first because the paths below are built from it, and members are initialised in order
  // of declaration.
  test::TempFolder root_;
  const std::string program_ = root_.path() + "/program";
  const std::string home_ = root_.path() + "/home";
  const std::string xdg_ = root_.path() + "/xdg";
  const std::string work_ = root_.path() + "/work";
  test::Sandbox sandbox_;
};

// Runs the program twice: the first run must create the starter files in the expected folder, the
// second must take up a change made there in between.
TEST_P(ConfigFolderRule, TheStarterFilesAppearInTheConfigFolderOnlyAndAreReadFromThere) {
  const auto [code, output] = InspectConfig();
  ASSERT_EQ(code, 0) << output;
  const std::string folder = ExpectedFolder();
  EXPECT_EQ(test::ReadFile(folder + "/config.json"), StarterConfigFile());
  EXPECT_EQ(test::ReadFile(folder + "/default.json"), StarterWheelsFile());
  EXPECT_EQ(test::ReadFile(folder + "/voice.json"), StarterVoiceFile());

  // Nowhere else: not beside the program unless that is the folder, not in the working folder,
  // not in the settings folder that was not chosen.
  EXPECT_EQ(Entries(work_), std::vector<std::string>{});
  if (folder != program_) {
    EXPECT_EQ(Entries(program_), std::vector<std::string>{"virelo-inspect"});
    EXPECT_EQ(ModeOf(folder), 0700u);
  }
  // With a writable program folder both this check and the one on home_ apply, so neither settings
  // folder may have gained an entry.
  if (folder != xdg_ + "/virelo") {
    EXPECT_EQ(Entries(xdg_), std::vector<std::string>{});
  }
  // The home folder starts empty, so .config is created by the run as well and must be as private
  // as the folder inside it.
  if (folder == home_ + "/.config/virelo") {
    EXPECT_EQ(ModeOf(home_ + "/.config"), 0700u);
  } else {
    EXPECT_EQ(Entries(home_), std::vector<std::string>{});
  }

  // The file has a space after the colon, but the search below is for the form without one: a
  // match comes from the settings as the program prints them, not from an echo of the file. It
  // also shows that an existing file is not replaced by the starter one.
  test::WriteFile(folder + "/config.json", R"({ "toggleKey": "F9" })");
  const auto [again, settings] = InspectConfig();
  ASSERT_EQ(again, 0);
  EXPECT_NE(settings.find(R"("toggleKey":"F9")"), std::string::npos) << settings;
}

// The last argument makes each case's name the end of its test name, as in
// Folders/ConfigFolderRule.…/WritableProgramFolder; such names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Folders, ConfigFolderRule,
    ::testing::Values(FolderCase{"WritableProgramFolder", ProgramFolderKind::Writable, ConfigVariable::Set},
                      FolderCase{"ReadOnlyMountWithXdgConfigHome", ProgramFolderKind::ReadOnlyMount, ConfigVariable::Set},
                      FolderCase{"ReadOnlyMountWithoutXdgConfigHome", ProgramFolderKind::ReadOnlyMount, ConfigVariable::Unset},
                      FolderCase{"ReadOnlyMountWithARelativeXdgConfigHome", ProgramFolderKind::ReadOnlyMount,
                                 ConfigVariable::Relative},
                      FolderCase{"OtherOwnersFolderWithXdgConfigHome", ProgramFolderKind::OtherOwner, ConfigVariable::Set},
                      FolderCase{"OtherOwnersFolderWithoutXdgConfigHome", ProgramFolderKind::OtherOwner, ConfigVariable::Unset}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace virelo
