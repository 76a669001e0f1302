// The packaged speech library, found in each of its three places. No language model can be had
// here, so a found library ends at the model; that it gets there also shows that its missing
// vosk_recognizer_set_grm is no fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "engine/config/text.h"
#include "engine/core/control_api.h"
#include "engine/core/engine_state.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"
#include "tests/voice/voice_run_fixture.h"

namespace virelo::test {

namespace {

namespace fs = std::filesystem;

class SpeechLibraryTest : public VoiceRunTest {
 protected:
  void SetUp() override {
    if (std::string(VIRELO_VOSK_LIBRARY).empty()) GTEST_SKIP() << "setup.sh could not get libvosk.so";
  }
  void Place(const std::string& folder) { fs::create_symlink(VIRELO_VOSK_LIBRARY, fs::path(folder) / "libvosk.so"); }
  // The status the run ends with.
  std::u16string FinalStatus() {
    StartVoice();
    std::u16string status;
    WaitUntil([&] {
      status = OverlayVoiceStatus();
      return status != u"ładowanie modelu…";
    });
    return status;
  }

  // What the status says when the run ended at the model of the configuration folder.
  std::u16string NoModel() const { return u"brak modelu języka w " + FromUtf8(config()) + u"/vosk-model-small-pl-0.22"; }

  TempFolder elsewhere_;
  TempFolder system_;
};

TEST_F(SpeechLibraryTest, FoundAtVoiceDllPath) {
  Place(elsewhere_.path());
  WriteConfig(",\"voiceDllPath\":\"" + elsewhere_.path() + "/libvosk.so\"");
  EXPECT_EQ(FinalStatus(), NoModel());
}

TEST_F(SpeechLibraryTest, FoundInTheProgramFolder) {
  Place(program());
  EXPECT_EQ(FinalStatus(), NoModel());
}

TEST_F(SpeechLibraryTest, FoundByTheSystemSearch) {
  Place(system_.path());
  setenv("LD_LIBRARY_PATH", system_.path().c_str(), 1);
  EXPECT_EQ(FinalStatus(), NoModel());
}

TEST_F(SpeechLibraryTest, AVoiceDllPathThatDoesNotLoadFallsThroughToTheProgramFolder) {
  WriteFile(elsewhere_.path() + "/libvosk.so", "not a library");
  Place(program());
  WriteConfig(",\"voiceDllPath\":\"" + elsewhere_.path() + "/libvosk.so\"");
  EXPECT_EQ(FinalStatus(), NoModel());
}

TEST_F(SpeechLibraryTest, AFolderThatHoldsNoModelIsNamedAsSuch) {
  Place(program());
  const std::string folder = config() + "/vosk-model-small-pl-0.22";
  fs::create_directory(folder);
  EXPECT_EQ(FinalStatus(), u"katalog " + FromUtf8(folder) + u" nie zawiera modelu");
  // The folder as it is now: gone, it is missing again.
  fs::remove(folder);
  EXPECT_EQ(std::u16string(OverlayVoiceStatus()), NoModel());
}

TEST_F(VoiceRunTest, WithTheLibraryNowhereTheStatusSaysSo) {
  TempFolder elsewhere;
  WriteConfig(",\"voiceDllPath\":\"" + elsewhere.path() + "/libvosk.so\"");
  StartVoice();
  EXPECT_TRUE(WaitForStatus(u"brak libvosk.so"));
}

}  // namespace

}  // namespace virelo::test
