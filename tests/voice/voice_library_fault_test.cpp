// Speech libraries that crash or hang on load, in find_word and on every block: the helper is
// killed at its deadline, restarted after the backoff, and given up on after a few tries with a
// status that says so; the phrase lock is never held while the helper is asked.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/control_api.h"
#include "engine/core/engine_state.h"
#include "engine/core/messages.h"
#include "engine/core/restart_backoff.h"
#include "engine/voice/dispatch.h"
#include "engine/voice/grammar.h"
#include "engine/voice/phrase_list.h"
#include "engine/voice/recogniser_host.h"
#include "tests/support/engine_process.h"
#include "tests/support/files.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/sound_server.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait_for.h"
#include "tests/support/xvfb.h"
#include "tests/voice/voice_run_fixture.h"

namespace virelo::test {

namespace {

constexpr char16_t kActive[] = u"aktywny";
constexpr char16_t kLoading[] = u"ładowanie modelu…";
constexpr char16_t kNoMicrophone[] = u"brak mikrofonu";
constexpr char16_t kLibraryFault[] = u"błąd biblioteki rozpoznawania mowy";

class VoiceLibraryFaultTest : public VoiceRunTest {
 protected:
  void StartSoundServer() {
    std::filesystem::create_directories(program() + "/sound");
    server_.emplace(program() + "/sound");
  }
  // A short deadline for the calls that hang here, so that the hangs end quickly; the others keep
  // room for a busy machine.
  static void ShortDeadlines(bool forLoading) { Engine().voiceDeadlines = {forLoading ? 400 : 20'000, 20'000, 400}; }
  // The stand-in's clock at each start of a helper (each model load).
  std::vector<long long> StartClocks() const {
    std::vector<long long> clocks;
    for (const std::string& line : Calls("clock ")) clocks.push_back(std::stoll(line.substr(6)));
    return clocks;
  }
  // Each restart waited at least the backoff's delay for its place in the row.
  void ExpectBackoffBetweenStarts() const {
    const std::vector<long long> clocks = StartClocks();
    RestartBackoff backoff;
    for (size_t i = 1; i < clocks.size(); ++i) {
      EXPECT_GE(static_cast<uint64_t>(clocks[i] - clocks[i - 1]), DelayAfterFailure(backoff, 0, 0)) << "restart " << i;
    }
  }

  ScopedEnvironment address_{"PULSE_SERVER", SoundServer::AddressIn(program() + "/sound")};
  std::optional<SoundServer> server_;
};

TEST_F(VoiceLibraryFaultTest, ALibraryThatCrashesOrHangsOnLoadEndsInALibraryFaultAfterAFewTries) {
  for (const char* fault : {"crash-model_new", "hang-model_new"}) {
    SCOPED_TRACE(fault);
    std::filesystem::remove(standin() + "/calls.log");
    ShortDeadlines(true);
    UseStandIn();
    PutStandInFile(fault);
    StartVoice();
    ASSERT_TRUE(WaitForStatus(kLibraryFault, std::chrono::seconds(30)));
    EXPECT_EQ(Calls("model_new ").size(), static_cast<size_t>(RecogniserHost::kFaultsBeforeGivingUp));
    ExpectBackoffBetweenStarts();
    std::filesystem::remove(standin() + "/" + fault);
    SwitchVoiceOff();
  }
}

TEST_F(VoiceLibraryFaultTest, AFindWordThatCrashesOrHangsCountsAsAbsentAndIsAskedOnce) {
  PutStandInFile("unknown-words", "siatkę\n");
  for (const char* fault : {"crash-find_word", "hang-find_word"}) {
    SCOPED_TRACE(fault);
    std::filesystem::remove(standin() + "/calls.log");
    ShortDeadlines(false);
    UseStandIn();
    PutStandInFile(fault);
    StartVoice();
    ASSERT_TRUE(WaitForStatus(kNoMicrophone));
    EXPECT_EQ(Calls("find_word ").size(), 1u);
    // Started once more for the recogniser, which takes every phrase, "siatkę" too.
    EXPECT_EQ(Calls("model_new ").size(), 2u);
    EXPECT_EQ(Calls("recognizer_new_grm "),
              std::vector<std::string>{"recognizer_new_grm 16000 " + BuildGrammar(nullptr, nullptr)});
    std::filesystem::remove(standin() + "/" + fault);
    SwitchVoiceOff();
  }
}

// While the helper hangs (far from its deadline) the vocabulary is free: the panel's count, a
// rebuild and a spoken command go ahead.
TEST_F(VoiceLibraryFaultTest, AHangingFindWordHoldsNoLock) {
  Engine().voiceDeadlines.callMs = 600'000;
  UseStandIn();
  PutStandInFile("hang-find_word");
  StartVoice();
  ASSERT_TRUE(WaitUntil([&] { return !Calls("hang in find_word").empty(); }));
  const int count = PhraseCount();
  EXPECT_GE(count, static_cast<int>(kFixedPhraseCount));
  RebuildPhraseList();
  EXPECT_EQ(PhraseCount(), count);
  const std::optional<PostedMessage> posted = DispatchRecognisedText("pokaż koło");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->wParam, CmdShowWheel);
  EXPECT_EQ(std::u16string(OverlayVoiceStatus()), kLoading);
  SwitchVoiceOff();
}

TEST_F(VoiceLibraryFaultTest, ALibraryThatCrashesOnEveryBlockEndsInALibraryFault) {
  StartSoundServer();
  UseStandIn();
  StartVoice();
  ASSERT_TRUE(WaitForStatus(kActive));
  PutStandInFile("crash-accept");
  ASSERT_TRUE(WaitForStatus(kLibraryFault, std::chrono::seconds(30)));
  // The first helper, then one start for each fault but the last.
  EXPECT_EQ(Calls("model_new ").size(), static_cast<size_t>(RecogniserHost::kFaultsBeforeGivingUp));
  EXPECT_EQ(Calls("crash in accept").size(), static_cast<size_t>(RecogniserHost::kFaultsBeforeGivingUp));
  ExpectBackoffBetweenStarts();
}

TEST_F(VoiceLibraryFaultTest, AHungBlockIsAFaultAndTheStatusSaysSoUntilBlocksAreAnsweredAgain) {
  ShortDeadlines(false);
  StartSoundServer();
  UseStandIn();
  StartVoice();
  ASSERT_TRUE(WaitForStatus(kActive));
  PutStandInFile("hang-accept");
  ASSERT_TRUE(WaitForStatus(kLoading));
  std::filesystem::remove(standin() + "/hang-accept");
  ASSERT_TRUE(WaitForStatus(kActive));
  EXPECT_GE(Calls("model_new ").size(), 2u);

  posted().clear();
  ASSERT_TRUE(FinishUtterance(R"({"text" : "pokaż koło"})"));
  DeliverPosted();
  EXPECT_EQ(posted(), (std::vector<HubMessage>{{WM_OVERLAY_COMMAND, CmdShowWheel, 0}}));
}

// The engine as a user runs it, driven through virelo-send: while the library hangs on load or in
// find_word (far from the deadlines), every status request is answered and says the model is
// loading, and a spoken command still goes through.
TEST(VoiceLibraryFaultEngineTest, TheEngineAnswersWhileTheLibraryHangs) {
  XvfbServer xvfb;
  ScopedDisplay display(xvfb);
  TempFolder standin;
  TempFolder sound;
  ScopedEnvironment standinFolder("VIRELO_STANDIN_FOLDER", standin.path());
  ScopedEnvironment noServer("PULSE_SERVER", SoundServer::AddressIn(sound.path()));
  const std::string config = "{\"gazeEnabled\":false,\"voiceModel\":\"" + standin.path() + "\",\"voiceDllPath\":\"" +
                             VIRELO_STANDIN_LIBRARY + "\"}";
  for (const std::string call : {"model_new", "find_word"}) {
    SCOPED_TRACE(call);
    WriteFile(standin.path() + "/hang-" + call, "");
    std::filesystem::remove(standin.path() + "/calls.log");
    EngineProcess engine({{"config.json", config}});
    ASSERT_TRUE(WaitFor([&] { return ReadFile(standin.path() + "/calls.log").find("hang in " + call) != std::string::npos; }));
    for (int i = 0; i < 5; ++i) {
      const CommandRun status = engine.Send("status");
      EXPECT_EQ(status.exitCode, 0);
      EXPECT_NE(status.output.find("\nvoice 1 ładowanie modelu…\n"), std::string::npos) << status.output;
    }
    EXPECT_EQ(engine.Send("say pokaż koło").output, "command 1\n");
    std::filesystem::remove(standin.path() + "/hang-" + call);
  }
}

}  // namespace

}  // namespace virelo::test
