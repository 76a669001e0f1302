// Finding the tracker library: the order of the places, the folder walk and what counts.
#include "engine/gaze/gaze_library.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include "engine/config/text.h"
#include "tests/support/files.h"
#include "tests/support/standin_tracker_driver.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

namespace fs = std::filesystem;
using test::StandInTracker;

constexpr const char* kName = "libtobii_stream_engine.so";

std::vector<std::string> Utf8(const std::vector<std::u16string>& paths) {
  std::vector<std::string> result;
  for (const std::u16string& path : paths) result.push_back(ToUtf8(path));
  return result;
}

class FolderWalkTest : public ::testing::Test {
 protected:
  // Makes folder (relative to the root) with the file in it.
  std::string Place(const std::string& folder) {
    fs::create_directories(root() + "/" + folder);
    const std::string path = root() + "/" + folder + "/" + kName;
    test::WriteFile(path, "");
    return path;
  }
  // The temporary tree belongs to the user running the test, so that user is the owner expected
  // unless a test says otherwise.
  std::vector<std::string> Find(int depth, uint32_t owner = getuid()) {
    std::vector<std::u16string> results;
    FindFilesRecursive(FromUtf8(root()), FromUtf8(kName), depth, owner, results);
    return Utf8(results);
  }
  std::string root() const { return tree_.path(); }
  test::TempFolder tree_;
};

TEST_F(FolderWalkTest, DepthFirstInNameOrderThreeLevelsDown) {
  test::WriteFile(root() + "/" + kName, "");
  // Created in another order than the one expected below, so the result can't simply follow the
  // order of creation. Names compare by character code, which puts "Z" before "a".
  const std::string level2 = Place("b/x"), level3 = Place("b/x/y"), level1 = Place("a"), upper = Place("Z");
  Place("b/x/y/z");  // four levels below the root
  Place(".hidden");
  Place("b/.cache");
  EXPECT_EQ(Find(3), (std::vector<std::string>{root() + "/" + kName, upper, level1, level2, level3}));
  // Depth 0 searches the root itself and enters no folder below it.
  EXPECT_EQ(Find(0), (std::vector<std::string>{root() + "/" + kName}));
}

TEST_F(FolderWalkTest, LinksToFoldersAreNotFollowedSoALoopEnds) {
  const std::string inside = Place("real");
  fs::create_directory_symlink(root() + "/real", root() + "/linked");
  // The loop leads from inside the tree back to its root. If links were followed, the same file
  // would turn up again under "linked" and under "real/loop".
  fs::create_directory_symlink(root(), root() + "/real/loop");
  EXPECT_EQ(Find(3), (std::vector<std::string>{inside}));
}

TEST_F(FolderWalkTest, OnlyFoldersOfTheOwnerThatOthersCannotWriteAreSearched) {
  const std::string kept = Place("kept");
  Place("open");
  // The mode is set with chmod because the process's umask would usually take the write bits away
  // from a newly made folder.
  ASSERT_EQ(chmod((root() + "/open").c_str(), 0777), 0);
  EXPECT_EQ(Find(3), (std::vector<std::string>{kept}));
  EXPECT_TRUE(Find(3, getuid() + 1).empty()) << "a root owned by somebody else is not entered";
  // 0757 lets others write but not the group, so the bit for others alone must be enough to refuse
  // the root.
  ASSERT_EQ(chmod(root().c_str(), 0757), 0);
  EXPECT_TRUE(Find(3).empty()) << "a root that others may write to is not entered";
}

// A program folder, an explicit path, two fixed folders and a place for files that are not
// libraries, each filled per case.
class LocateTest : public ::testing::Test {
 protected:
  LocateTest() {
    for (const char* folder : {"program", "explicit", "fixed1", "fixed2", "other"}) {
      fs::create_directory(Path(folder));
    }
    search_.programFolder = FromUtf8(Path("program"));
    search_.fixedFolders = {FromUtf8(Path("fixed1")), FromUtf8(Path("fixed2"))};
    // The default owner is root, whose folders an ordinary test user can't make, so the fixtures'
    // owner is put in its place.
    search_.fixedFolderOwner = getuid();
  }
  std::string Path(const std::string& relative) const { return tree_.path() + "/" + relative; }
  // Installs a build in a folder of the tree (made when missing).
  std::string Install(const std::string& folder, StandInTracker::Build build = StandInTracker::Full) {
    fs::create_directories(Path(folder));
    return StandInTracker::InstallInto(Path(folder), build);
  }
  // The path that was loaded, "none" when nothing was, with "(incomplete)" when it lacks a needed function.
  std::string Located() {
    const std::optional<GazeLibrary> library = LocateGazeLibrary(search_);
    if (!library) return "none";
    const std::string path = ToUtf8(library->path);
    // The rfind from position 0 tests for a prefix. The tree's path and the slash after it are cut
    // off, so the tests can compare short relative names.
    return (path.rfind(tree_.path(), 0) == 0 ? path.substr(tree_.path().size() + 1) : path) +
           (library->functions.Complete() ? "" : " (incomplete)");
  }

  test::TempFolder tree_;
  GazeLibrarySearch search_;
};

TEST_F(LocateTest, NothingLoadsAnywhere) {
  // A file with the right name is found by the walk but fails to load, which must count as nothing
  // found.
  test::WriteFile(Path("fixed1/") + kName, "not a library");
  EXPECT_EQ(Located(), "none");
}

TEST_F(LocateTest, TheExplicitPathComesFirst) {
  Install("program");
  search_.explicitPath = FromUtf8(Install("explicit"));
  EXPECT_EQ(Located(), "explicit/libtobii_stream_engine.so");
}

TEST_F(LocateTest, AnExplicitPathThatDoesNotLoadFallsThroughToTheProgramFolder) {
  Install("program");
  test::WriteFile(Path("other/broken.so"), "not a library");
  search_.explicitPath = FromUtf8(Path("other/broken.so"));
  EXPECT_EQ(Located(), "program/libtobii_stream_engine.so");
  // Two failures are covered: a file that exists but is no library, and a path with no file at
  // all.
  search_.explicitPath = FromUtf8(Path("other/missing.so"));
  EXPECT_EQ(Located(), "program/libtobii_stream_engine.so");
}

TEST_F(LocateTest, AnExplicitPathToSomethingElseThanAFileIsPassedOverAtOnce) {
  Install("program");
  // Opening a pipe for reading waits until a writer comes, and here none ever does; /dev/zero,
  // reached through a link, never ends. Both must be recognised by their type before they are
  // opened for loading.
  ASSERT_EQ(mkfifo(Path("other/fifo.so").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", Path("other/zero.so"));
  fs::create_directory(Path("other/folder.so"));
  for (const char* special : {"other/fifo.so", "other/zero.so", "other/folder.so"}) {
    search_.explicitPath = FromUtf8(Path(special));
    // Run aside, on its own copy, so that a load that waits for ever fails the test instead of
    // never ending it.
    auto located = std::make_shared<std::promise<std::u16string>>();
    // The thread is detached and may outlive the test if the load hangs, so it holds the search by
    // value and shares ownership of the promise. Capturing the fixture by reference would leave it
    // with dangling memory.
    std::thread([search = search_, located] {
      const std::optional<GazeLibrary> library = LocateGazeLibrary(search);
      located->set_value(library ? library->path : u"none");
    }).detach();
    std::future<std::u16string> result = located->get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready) << special;
    // Passing over the special file is not enough: the search must go on and reach the program
    // folder.
    EXPECT_EQ(ToUtf8(result.get()), Path("program/libtobii_stream_engine.so")) << special;
  }
}

TEST_F(LocateTest, ALibraryLackingANeededFunctionDoesNotStopTheSearch) {
  search_.explicitPath = FromUtf8(Install("explicit", StandInTracker::WithoutNeeded));
  Install("program", StandInTracker::WithoutNeeded);
  // The complete library lies in the last place searched, two folders down, so both incomplete
  // ones are met before it.
  Install("fixed2/vendor/lib");
  EXPECT_EQ(Located(), "fixed2/vendor/lib/libtobii_stream_engine.so");
}

// Both libraries lack a needed function, so the earlier place decides: the program folder comes
// before the fixed folders.
TEST_F(LocateTest, WhenNoneIsCompleteTheFirstThatLoadedIsTheAnswer) {
  Install("program", StandInTracker::WithoutNeeded);
  Install("fixed1/a", StandInTracker::WithoutNeeded);
  EXPECT_EQ(Located(), "program/libtobii_stream_engine.so (incomplete)");
}

TEST_F(LocateTest, TheOptionalFunctionsAreNotNeeded) {
  Install("program", StandInTracker::WithoutOptional);
  EXPECT_EQ(Located(), "program/libtobii_stream_engine.so");
}

TEST_F(LocateTest, FixedFoldersInListOrderDepthFirst) {
  Install("fixed2");
  // Lies deeper than the copies in fixed1/c and fixed2 and still wins: list order comes first,
  // then the name order of the walk, and depth doesn't count.
  Install("fixed1/a/b");
  Install("fixed1/c");
  EXPECT_EQ(Located(), "fixed1/a/b/libtobii_stream_engine.so");
}

TEST_F(LocateTest, FixedFoldersReachThreeLevelsAndSkipDotsAndOpenFolders) {
  // The folder d is four levels below fixed1, one too many. Together with the dot folder and the
  // one open to others, it leaves fixed1 with nothing to load.
  Install("fixed1/a/b/c/d");
  Install("fixed1/.old");
  Install("fixed1/shared");
  ASSERT_EQ(chmod(Path("fixed1/shared").c_str(), 0777), 0);
  EXPECT_EQ(Located(), "none");
  // Three levels down is still within reach, which fixes the limit from the other side.
  Install("fixed2/a/b/c");
  EXPECT_EQ(Located(), "fixed2/a/b/c/libtobii_stream_engine.so");
}

TEST_F(LocateTest, FixedFoldersOfAnotherOwnerAreNotLoadedFrom) {
  Install("fixed1");
  // The files are the same as in a search that succeeds; the owner alone makes the difference.
  search_.fixedFolderOwner = getuid() + 1;
  EXPECT_EQ(Located(), "none");
}

TEST(GazeFolders, TheVendorsLinuxFoldersInOrder) {
  EXPECT_EQ(Utf8(GazeVendorFolders()),
            (std::vector<std::string>{"/opt/tobii", "/opt/Tobii", "/usr/lib/tobii", "/usr/local/lib/tobii",
                                      "/usr/lib/x86_64-linux-gnu/tobii"}));
  // A search left at its defaults looks in these folders and accepts only those owned by root,
  // user 0.
  EXPECT_EQ(GazeLibrarySearch{}.fixedFolders, GazeVendorFolders());
  EXPECT_EQ(GazeLibrarySearch{}.fixedFolderOwner, 0u);
}

}  // namespace
}  // namespace virelo
