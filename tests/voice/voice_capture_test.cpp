// The voice thread with the stand-in speech library and a private sound server: what is played
// into the server reaches the recogniser, and what the recogniser finishes reaches the hub.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>

#include "engine/config/text.h"
#include "engine/core/control_api.h"
#include "engine/core/engine_state.h"
#include "engine/core/messages.h"
#include "engine/voice/grammar.h"
#include "tests/support/engine_start.h"
#include "tests/support/files.h"
#include "tests/support/run_command.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/sound_server.h"
#include "tests/support/x_test_client.h"
#include "tests/support/xvfb.h"
#include "tests/voice/voice_run_fixture.h"

namespace virelo::test {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Statuses are compared as whole texts, so a change of wording in the engine has to be repeated
// here.
constexpr char16_t kActive[] = u"aktywny";
constexpr char16_t kNoMicrophone[] = u"brak mikrofonu";

// Polish speech from espeak-ng as 16 kHz mono s16le samples (it speaks at 22050 Hz; the test
// resamples itself, so the samples played are known exactly).
std::string PolishSpeech(const std::string& folder, const std::string& text) {
  const std::string wav = folder + "/speech.wav";
  // Any failure gives an empty string, which the caller has to check for.
  if (RunCommand("espeak-ng -v pl -w '" + wav + "' '" + text + "'").exitCode != 0) return {};
  const std::string file = ReadFile(wav);
  // The samples begin 8 bytes after the start of the "data" tag: 4 for the tag and 4 for the
  // length of the chunk.
  const size_t data = file.find("data");
  if (data == std::string::npos || file.size() < data + 8) return {};
  std::vector<int16_t> source((file.size() - data - 8) / 2);
  std::memcpy(source.data(), file.data() + data + 8, source.size() * 2);
  std::string samples;
  for (size_t i = 0;; ++i) {
    // Each output sample lies 22050 / 16000 = 1.378125 source samples after the one before. Sample
    // 1 thus falls between source samples 1 and 2 and takes about 62% of the first and 38% of the
    // second.
    const double at = static_cast<double>(i) * 22050.0 / 16000.0;
    const size_t before = static_cast<size_t>(at);
    // Interpolation needs a right-hand neighbour, so the loop ends at the last source sample, and
    // at once when there are no samples.
    if (before + 1 >= source.size()) break;
    const double share = at - static_cast<double>(before);
    const auto sample = static_cast<int16_t>(source[before] * (1 - share) + source[before + 1] * share);
    samples.append(reinterpret_cast<const char*>(&sample), 2);
  }
  return samples;
}

class VoiceCaptureTest : public VoiceRunTest {
 protected:
  std::string SoundFolder() const { return program() + "/sound"; }
  void StartSoundServer(SoundServer::DefaultSource source = SoundServer::DefaultSource::Microphone) {
    std::filesystem::create_directories(SoundFolder());
    // A server still held is destroyed before the new one is built, and the folder stays the same,
    // so a restarted server is found at the old address.
    server_.emplace(SoundFolder(), source);
  }
  // How long the status took to turn to text.
  std::optional<Clock::duration> TimeUntilStatus(const std::u16string& text) {
    const auto start = Clock::now();
    if (!WaitForStatus(text)) return std::nullopt;
    return Clock::now() - start;
  }

  // Set for the whole test, even while no server runs, so the engine looks only at this private
  // address. It is declared before server_ and therefore outlives it.
  ScopedEnvironment address_{"PULSE_SERVER", SoundServer::AddressIn(program() + "/sound")};
  std::optional<SoundServer> server_;
};

TEST_F(VoiceCaptureTest, TheRecogniserGetsThePlayedSamplesInFullBlocksAndTheVocabularyAsItsGrammar) {
  StartSoundServer();
  UseStandIn();
  StartVoice();
  ASSERT_TRUE(WaitForStatus(kActive));

  const std::string speech = PolishSpeech(program(), "pokaż siatkę");
  // 16000 bytes are half a second of sound. The check also stops the test when no speech was made,
  // since an empty string would be found in any recording.
  ASSERT_GT(speech.size(), 16000u);
  WriteFile(program() + "/speech.raw", speech);
  ASSERT_TRUE(server_->Play(program() + "/speech.raw"));
  // The recording may also hold sound from before and after the speech, so the samples are
  // searched for inside it.
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(standin() + "/audio.raw").find(speech) != std::string::npos; }))
      << "the played samples did not reach the recogniser unchanged";
  // 3200 bytes are 1600 samples of 2 bytes, which is 100 ms at 16 kHz.
  for (const std::string& call : Calls("accept ")) EXPECT_EQ(call, "accept 3200");

  EXPECT_EQ(Calls("set_log_level "), std::vector<std::string>{"set_log_level -3"});
  EXPECT_EQ(Calls("model_new "), std::vector<std::string>{"model_new " + config() + "/model"});
}

// The grammar is made before the microphone is looked for, so no sound server is needed here.
TEST_F(VoiceCaptureTest, TheGrammarLeavesOutWordsTheModelDoesNotKnowWhenItCanAsk) {
  PutStandInFile("unknown-words", "siatkę\n");
  for (const StandIn standIn : {StandIn::LikeThePackagedLibrary, StandIn::WithoutFindWord}) {
    // Without a fresh log, the second round would also find the recogniser call of the first.
    std::filesystem::remove(standin() + "/calls.log");
    UseStandIn(standIn);
    StartVoice();
    ASSERT_TRUE(WaitForStatus(kNoMicrophone));
    // Built without a model, this is the full grammar. It is what the engine must send when the
    // library cannot look words up; otherwise the two phrases with "siatkę" are cut out together
    // with their commas.
    std::string grammar = BuildGrammar(nullptr, nullptr);
    if (standIn != StandIn::WithoutFindWord) {
      for (const char* unknown : {"\"pokaż siatkę\",", "\"schowaj siatkę\","}) grammar.erase(grammar.find(unknown), std::strlen(unknown));
    }
    EXPECT_EQ(Calls("recognizer_new_grm "), std::vector<std::string>{"recognizer_new_grm 16000 " + grammar});
    // The run has to end before the next round starts one with the other kind of library.
    SwitchVoiceOff();
  }
}

TEST_F(VoiceCaptureTest, FinishedUtterancesReachTheHubAndOthersDoNothing) {
  StartSoundServer();
  UseStandIn();
  StartVoice();
  ASSERT_TRUE(WaitForStatus(kActive));
  // Only a final "text" that matches a phrase posts a message. The unknown word, an empty text and
  // a partial result post nothing, and "dwadzieścia jeden" arrives as number 21.
  const struct {
    const char* result;
    std::vector<HubMessage> posted;
  } cases[] = {
      {R"({"text" : "pokaż siatkę"})", {{WM_OVERLAY_COMMAND, CmdShowGrid, 0}}},
      {R"({"text" : "[unk]"})", {}},
      {R"({"text" : ""})", {}},
      {R"({"partial" : "pokaż koło"})", {}},
      {R"({"result" : [], "text" : "dwadzieścia jeden"})", {{WM_OVERLAY_COMMAND, CmdNumberBase + 21, 0}}},
  };
  for (const auto& c : cases) {
    // Each case must be judged by its own messages, not by those of the case before.
    posted().clear();
    ASSERT_TRUE(FinishUtterance(c.result)) << c.result;
    DeliverPosted();
    EXPECT_EQ(posted(), c.posted) << c.result;
  }
}

// The whole road, with the engine started as the panel starts it: the sound server, the
// recogniser, the hub and the grid's window.
TEST_F(VoiceCaptureTest, SayingPokazSiatkeLaysTheGrid) {
  XvfbServer xvfb;
  // The display must be in place before the engine starts, so that its windows open on the private
  // X server.
  ScopedDisplay display(xvfb);
  StartSoundServer();
  UseStandIn();
  ASSERT_TRUE(test::StartEngine());
  ASSERT_TRUE(WaitForStatus(kActive));
  XTestClient client(xvfb.display());
  auto gridShown = [&] {
    const auto windows = client.WindowsOfClass("RadialOverlayGrid");
    return windows.size() == 1 && windows[0].mapped;
  };
  // Shows that the grid was not up beforehand, so its appearance below comes from the spoken
  // phrase.
  ASSERT_FALSE(gridShown());
  PutStandInFile("result", R"({"text" : "pokaż siatkę"})");
  EXPECT_TRUE(WaitUntil(gridShown));
  // The engine is stopped while the display still exists; the X server goes away when the test
  // returns.
  OverlayEngineStop();
}

// The parameter says whether the library can replace the grammar of a running recogniser.
class VoiceGrammarChangeTest : public VoiceCaptureTest, public ::testing::WithParamInterface<bool> {};

TEST_P(VoiceGrammarChangeTest, ActivatedWheelsChangeTheGrammarWithinAQuarterSecondWithoutReloadingTheModel) {
  const bool withSetGrammar = GetParam();
  StartSoundServer();
  UseStandIn(withSetGrammar ? StandIn::WithSetGrammar : StandIn::LikeThePackagedLibrary);
  StartVoice();
  ASSERT_TRUE(WaitForStatus(kActive));

  WriteFile(config() + "/poczta.json",
            R"({"wheels":[{"name":"Poczta","actions":[{"name":"Poczta","voice":"Otwórz Pocztę","key":"1"}]}]})");
  // With that function the recogniser is kept and given the new grammar; without it a new
  // recogniser is made.
  const char* replaced = withSetGrammar ? "set_grm " : "recognizer_new_grm ";
  const auto start = Clock::now();
  ASSERT_TRUE(OverlayActivateWheelFile(FromUtf8(config() + "/poczta.json").c_str()));
  ASSERT_TRUE(WaitUntil([&] {
    // Only the last call counts, because starting the voice has already logged a recogniser with
    // the old vocabulary.
    const auto calls = Calls(replaced);
    return !calls.empty() && calls.back().find("\"otwórz pocztę\"") != std::string::npos;
  }));
  // Blocks come every 100 ms and each wait ends within 250 ms; the rest is slack for a busy machine.
  EXPECT_LT(Clock::now() - start, 1000ms);
  // The one load is that of the start, so the new grammar was reached with the same model.
  EXPECT_EQ(Calls("model_new ").size(), 1u);

  posted().clear();
  ASSERT_TRUE(FinishUtterance(R"({"text" : "otwórz pocztę"})"));
  DeliverPosted();
  // The zeros point to the first action of the first wheel, the only one in the activated file.
  EXPECT_EQ(posted(), (std::vector<HubMessage>{{WM_OVERLAY_RUN_ACTION, 0, 0}}));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutSetGrammar, VoiceGrammarChangeTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SetGrammar" : "NewRecogniser"; });

TEST_F(VoiceCaptureTest, WithoutASoundServerThereIsNoMicrophoneUntilOneStarts) {
  UseStandIn();
  StartVoice();
  ASSERT_TRUE(WaitForStatus(kNoMicrophone));
  StartSoundServer();
  const auto took = TimeUntilStatus(kActive);
  // An empty result means the status never came, and reading the time from it would be undefined.
  ASSERT_TRUE(took);
  // Retried every 3 s; the rest is slack for a busy machine.
  EXPECT_LT(*took, 4500ms);
}

TEST_F(VoiceCaptureTest, SwitchingVoiceOffWhileWaitingForAMicrophoneEndsTheRunAtOnce) {
  UseStandIn();
  StartVoice();
  ASSERT_TRUE(WaitForStatus(kNoMicrophone));
  const auto start = Clock::now();
  SwitchVoiceOff();
  // Checked every 100 ms; the rest is slack for a busy machine.
  EXPECT_LT(Clock::now() - start, 500ms);
  // The recogniser and the model exist before a microphone is found, so this early end must free
  // both, each exactly once.
  EXPECT_EQ(Calls("recognizer_free").size(), 1u);
  EXPECT_EQ(Calls("model_free").size(), 1u);
  EXPECT_EQ(std::u16string(OverlayVoiceStatus()), u"wyłączony (voiceEnabled = false)");
}

TEST_F(VoiceCaptureTest, AMonitorOfAnOutputIsNotAMicrophone) {
  // The default source here records what the speakers play. The engine must refuse it and keep
  // waiting until the default is switched to the real microphone.
  StartSoundServer(SoundServer::DefaultSource::SpeakerMonitor);
  UseStandIn();
  StartVoice();
  ASSERT_TRUE(WaitForStatus(kNoMicrophone));
  ASSERT_TRUE(server_->Control("set-default-source virelo_microphone"));
  EXPECT_TRUE(TimeUntilStatus(kActive));
}

TEST_F(VoiceCaptureTest, ALostServerSendsTheThreadBackToWaitingForAMicrophone) {
  StartSoundServer();
  UseStandIn();
  StartVoice();
  ASSERT_TRUE(WaitForStatus(kActive));
  server_.reset();
  ASSERT_TRUE(WaitForStatus(kNoMicrophone));
  StartSoundServer();
  ASSERT_TRUE(WaitForStatus(kActive));
  // The status alone does not prove that sound flows again, so the test counts the blocks and
  // waits for more.
  const size_t blocks = Calls("accept ").size();
  EXPECT_TRUE(WaitUntil([&] { return Calls("accept ").size() > blocks; }));
}

TEST_F(VoiceCaptureTest, AServerThatStopsDeliveringIsLostAndTheStopIsStillSeenAtOnce) {
  StartSoundServer();
  UseStandIn();
  StartVoice();
  ASSERT_TRUE(WaitForStatus(kActive));
  // A paused server is not gone, so the loss shows only in the audio that stops coming.
  server_->Pause();
  const auto lost = TimeUntilStatus(kNoMicrophone);
  ASSERT_TRUE(lost);
  // The limit is 2 s, but it may count from a block that came before the pause, hence the lower
  // bound of 1.5 s.
  EXPECT_GT(*lost, 1500ms) << "2 s without audio";

  const auto start = Clock::now();
  SwitchVoiceOff();
  EXPECT_LT(Clock::now() - start, 1000ms);
  EXPECT_EQ(std::u16string(OverlayVoiceStatus()), u"wyłączony (voiceEnabled = false)");
  // Resumed only now, so that the stop above was timed against a server that still did not answer.
  server_->Resume();
}

TEST_F(VoiceCaptureTest, AStandInThatCrashesInsideAcceptLeavesTheEngineListening) {
  StartSoundServer();
  UseStandIn();
  StartVoice();
  ASSERT_TRUE(WaitForStatus(kActive));
  PutStandInFile("crash");
  // Started again with the model loaded again and a recogniser with the same grammar.
  ASSERT_TRUE(WaitUntil([&] { return Calls("recognizer_new_grm ").size() == 2; })) << "the helper was not started again";
  EXPECT_EQ(Calls("model_new ").size(), 2u);
  // Comparing the whole calls covers the sample rate as well as the grammar.
  EXPECT_EQ(Calls("recognizer_new_grm ")[0], Calls("recognizer_new_grm ")[1]);
  EXPECT_EQ(std::u16string(OverlayVoiceStatus()), kActive);

  posted().clear();
  // A last utterance shows that results from the restarted helper still reach the hub.
  ASSERT_TRUE(FinishUtterance(R"({"text" : "pokaż koło"})"));
  DeliverPosted();
  EXPECT_EQ(posted(), (std::vector<HubMessage>{{WM_OVERLAY_COMMAND, CmdShowWheel, 0}}));
}

// Audio waits in the server while the recogniser is busy; that is no silence of the microphone.
TEST_F(VoiceCaptureTest, ARecogniserBusyForLongerThanTheSilenceLimitKeepsTheCapture) {
  StartSoundServer();
  UseStandIn();
  StartVoice();
  ASSERT_TRUE(WaitForStatus(kActive));
  // A capture that was closed and opened again would be listed under a new index, so equal
  // listings mean the same stream.
  const std::string capture = server_->Query("list short source-outputs");
  ASSERT_FALSE(capture.empty());
  // Half a second longer than the 2 s without audio after which a microphone counts as lost.
  PutStandInFile("slow", "2500");
  ASSERT_TRUE(FinishUtterance(R"({"text" : "pokaż koło"})"));
  const size_t blocks = Calls("accept ").size();
  // Five more blocks show that the recogniser is past the slow call and that audio still arrives.
  ASSERT_TRUE(WaitUntil([&] { return Calls("accept ").size() >= blocks + 5; }));
  EXPECT_EQ(server_->Query("list short source-outputs"), capture) << "the capture was opened again";
}

TEST_F(VoiceCaptureTest, AnUtteranceFinishedAfterTheStopIsNotDispatched) {
  StartSoundServer();
  UseStandIn();
  StartVoice();
  ASSERT_TRUE(WaitForStatus(kActive));
  PutStandInFile("slow");
  PutStandInFile("result", R"({"text" : "pokaż koło"})");
  ASSERT_TRUE(WaitUntil([&] { return !StandInFileExists("result"); }));
  posted().clear();
  SwitchVoiceOff();
  // Delivering after the stop would bring out a message posted late, so an empty list means the
  // result was dropped.
  DeliverPosted();
  EXPECT_TRUE(posted().empty());
}

}  // namespace

}  // namespace virelo::test
