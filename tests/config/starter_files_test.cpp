/*
 * Checks that a configuration folder is filled with starter files without overwriting anything
 * already there. Written files are compared byte for byte with copies kept elsewhere in the source
 * tree, so a change to a starter text has to be made in both places.
 */
#include "engine/config/starter_files.h"

#include <gtest/gtest.h>

#include "engine/config/text.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

// The seed corpus of the fuzzer keeps independent copies of the three starter files.
std::string Expected(const std::string& name) {
  return test::ReadFile(std::string(VIRELO_SOURCE_DIR) + "/fuzz/corpus/json_document/" + name);
}

TEST(WriteDefaultFiles, AnEmptyFolderGetsTheThreeStarterFilesByteForByte) {
  test::TempFolder folder;
  WriteDefaultFiles(FromUtf8(folder.path()));
  for (const std::string name : {"config.json", "default.json", "voice.json"}) {
    const std::string written = test::ReadFile(folder.path() + "/" + name);
    EXPECT_EQ(written, Expected(name)) << name;
    // A carriage return here would mean that the file was written in text mode on Windows; the
    // next check rules out a byte order mark.
    EXPECT_EQ(written.find('\r'), std::string::npos) << name;
    EXPECT_NE(written.substr(0, 3), "\xEF\xBB\xBF") << name;
  }
  EXPECT_EQ(StarterConfigFile().size(), 52u);
  EXPECT_EQ(StarterVoiceFile().size(), 250u);
  EXPECT_EQ(StarterWheelsFile(), Expected("default.json"));
}

// Existence alone decides, not content: an empty and a broken file both stay as they are, and only
// the missing default.json is added.
TEST(WriteDefaultFiles, ExistingFilesAreNeverTouched) {
  test::TempFolder folder;
  test::WriteFile(folder.path() + "/config.json", "");
  test::WriteFile(folder.path() + "/voice.json", "{broken");
  WriteDefaultFiles(FromUtf8(folder.path()));
  EXPECT_EQ(test::ReadFile(folder.path() + "/config.json"), "");
  EXPECT_EQ(test::ReadFile(folder.path() + "/voice.json"), "{broken");
  EXPECT_EQ(test::ReadFile(folder.path() + "/default.json"), Expected("default.json"));
}

}  // namespace
}  // namespace virelo
