#include "engine/platform/file_system.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/config/engine_config.h"
#include "engine/config/starter_files.h"
#include "engine/config/text.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

size_t EntriesIn(const std::string& folder) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(WriteBytesFile, CreatesTheFileWholeWithUsualPermissions) {
  test::TempFolder folder;
  const std::string path = folder.path() + "/new.json";
  ASSERT_TRUE(WriteBytesFile(FromUtf8(path), std::string_view("a\0b", 3)));
  EXPECT_EQ(test::ReadFile(path), std::string("a\0b", 3));
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
  EXPECT_EQ(EntriesIn(folder.path()), 1u);
}

TEST(WriteBytesFile, NeverReplacesAFileThatExists) {
  test::TempFolder folder;
  const std::string path = folder.path() + "/config.json";
  test::WriteFile(path, "mine");
  EXPECT_FALSE(WriteBytesFile(FromUtf8(path), "theirs"));
  EXPECT_EQ(test::ReadFile(path), "mine");
  EXPECT_EQ(EntriesIn(folder.path()), 1u);
}

TEST(WriteBytesFile, AFullDiskLeavesNoTruncatedStarterFile) {
  test::TempFolder folder;
  // A file size limit makes writes fail part-way as a full disk does.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  WriteDefaultFiles(FromUtf8(folder.path()));
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(test::ReadFile(folder.path() + "/config.json"), std::string(StarterConfigFile()));
  EXPECT_EQ(test::ReadFile(folder.path() + "/default.json"), "<missing>");
  EXPECT_EQ(test::ReadFile(folder.path() + "/voice.json"), "<missing>");
  EXPECT_EQ(EntriesIn(folder.path()), 1u);

  WriteDefaultFiles(FromUtf8(folder.path()));
  EXPECT_EQ(test::ReadFile(folder.path() + "/default.json"), std::string(StarterWheelsFile()));
  EXPECT_EQ(EntriesIn(folder.path()), 3u);
}

TEST(WriteBytesFile, AFolderThatCannotBeWrittenIsNoFailure) {
  EXPECT_FALSE(WriteBytesFile(u"/nonexistent-folder/config.json", "{}"));
}

TEST(PathExists, CountsAnyNameEvenADanglingLink) {
  test::TempFolder folder;
  const std::string link = folder.path() + "/dangling";
  ASSERT_EQ(symlink("/nonexistent-target", link.c_str()), 0);
  EXPECT_TRUE(PathExists(FromUtf8(link)));
  EXPECT_TRUE(PathExists(FromUtf8(folder.path())));
  EXPECT_FALSE(PathExists(FromUtf8(folder.path() + "/missing")));
}

TEST(Paths, JoinFolderAndProgramFolder) {
  EXPECT_EQ(JoinPath(u"/opt/virelo", u"config.json"), u"/opt/virelo/config.json");
  EXPECT_EQ(FolderOfPath(u"/opt/virelo/virelo"), u"/opt/virelo");
  EXPECT_EQ(FolderOfPath(u"virelo"), u".");
  const std::string executable = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(ToUtf8(ProgramFolder()), std::filesystem::path(executable).parent_path().string());
}

}  // namespace
}  // namespace virelo
