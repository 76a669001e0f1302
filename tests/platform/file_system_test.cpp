/*
 * Exercises the file helpers on real folders: a file is created or replaced whole or not at all,
 * and nothing else is left beside it. The failures are real ones, made with a size limit, a fifo,
 * a device or a missing folder. To look at the moment between writing and placing a file, the
 * program defines its own fsync, which runs the one-shot hook whileSyncing and then makes the
 * system call.
 */
#include "engine/platform/file_system.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "engine/config/engine_config.h"
#include "engine/config/starter_files.h"
#include "engine/config/text.h"
#include "tests/support/files.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

// Runs while a file being written is complete but not yet in place: the moment a program started
// by another thread would inherit whatever is open. Every other fsync of the program does only
// what the C library's does.
std::function<void()> whileSyncing;

extern "C" int fsync(int fd) {
  // The exchange empties the hook before calling it, so it runs once and an fsync made inside it
  // does not start it again.
  if (whileSyncing) std::exchange(whileSyncing, nullptr)();
  // Calling fsync by name here would call this function again without end.
  return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace virelo {
namespace {

size_t EntriesIn(const std::string& folder) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(WriteBytesFile, CreatesTheFileWholeWithUsualPermissions) {
  test::TempFolder folder;
  const std::string path = folder.path() + "/new.json";
  // 027 takes write from the group and everything from others: 0666 becomes 0640.
  const mode_t before = umask(027);
  const bool written = WriteBytesFile(FromUtf8(path), std::string_view("a\0b", 3));
  // The write follows the process's mask and leaves it as it was.
  const mode_t after = umask(before);
  ASSERT_TRUE(written);
  EXPECT_EQ(after, 027u);
  EXPECT_EQ(test::ReadFile(path), std::string("a\0b", 3));
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // A single entry means that no temporary file stayed behind.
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
  // By default this signal ends the process at the first write past the limit; ignored, it lets
  // the write return an error.
  const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // The first starter file fits in 100 bytes and the other two do not. Only the soft limit is
  // lowered, so it can be raised again without privileges.
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  WriteDefaultFiles(FromUtf8(folder.path()));
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(test::ReadFile(folder.path() + "/config.json"), std::string(StarterConfigFile()));
  EXPECT_EQ(test::ReadFile(folder.path() + "/default.json"), "<missing>");
  EXPECT_EQ(test::ReadFile(folder.path() + "/voice.json"), "<missing>");
  EXPECT_EQ(EntriesIn(folder.path()), 1u);

  // The second run adds the two missing files beside the one already there.
  WriteDefaultFiles(FromUtf8(folder.path()));
  EXPECT_EQ(test::ReadFile(folder.path() + "/default.json"), std::string(StarterWheelsFile()));
  EXPECT_EQ(EntriesIn(folder.path()), 3u);
}

TEST(WriteBytesFile, AProgramStartedMeanwhileDoesNotInheritTheFile) {
  test::TempFolder folder;
  // Creating comes first, since WriteBytesFile refuses an existing name; the second round then
  // replaces that same file.
  for (const bool replacing : {false, true}) {
    std::string inherited = "<not run>";
    whileSyncing = [&] {
      inherited = test::RunCommand("for fd in /proc/$$/fd/*; do readlink \"$fd\"; done").output;
    };
    const std::u16string path = FromUtf8(folder.path() + "/written.json");
    ASSERT_TRUE(replacing ? ReplaceBytesFile(path, "{}") : WriteBytesFile(path, "{}"));
    // Without this check a hook that never ran would pass the next line, as its placeholder names
    // no folder.
    EXPECT_NE(inherited, "<not run>");
    EXPECT_EQ(inherited.find(folder.path()), std::string::npos) << inherited;
  }
}

TEST(ReplaceBytesFile, ReplacesARegularFileWholeAndNothingElse) {
  test::TempFolder folder;
  const std::string path = folder.path() + "/picture.png";
  test::WriteFile(path, "old");
  ASSERT_TRUE(ReplaceBytesFile(FromUtf8(path), "new"));
  EXPECT_EQ(test::ReadFile(path), "new");
  EXPECT_EQ(EntriesIn(folder.path()), 1u);

  const std::string fifo = folder.path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(folder.path() + "/folder");
  // None of these is a regular file: a fifo, a folder and a character device.
  for (const std::string& other : {fifo, folder.path() + "/folder", std::string("/dev/full")}) {
    EXPECT_FALSE(ReplaceBytesFile(FromUtf8(other), "new")) << other;
  }
  EXPECT_EQ(EntriesIn(folder.path()), 3u);
}

TEST(WriteBytesFile, AFolderThatCannotBeWrittenIsNoFailure) {
  EXPECT_FALSE(WriteBytesFile(u"/nonexistent-folder/config.json", "{}"));
}

TEST(PathExists, CountsAnyNameEvenADanglingLink) {
  test::TempFolder folder;
  const std::string link = folder.path() + "/dangling";
  // A check that followed the link would find no target and report the name as free.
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
