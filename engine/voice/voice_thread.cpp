#include "engine/voice/voice_thread.h"

#include <chrono>
#include <memory>
#include <thread>

#include "engine/config/text.h"
#include "engine/core/engine_state.h"
#include "engine/core/status.h"
#include "engine/core/worker_thread.h"
#include "engine/platform/file_system.h"
#include "engine/platform/microphone.h"
#include "engine/voice/dispatch.h"
#include "engine/voice/grammar.h"
#include "engine/voice/recogniser_host.h"
#include "engine/voice/result_text.h"
#include "engine/voice/voice_paths.h"

// The model as the engine knows it: held by the helper, asked about words through it.
struct VoskModel {
  virelo::RecogniserHost* host;
};

namespace virelo {

namespace {

constexpr int kBlockWaitMs = 250;
constexpr int kMicrophoneRetrySteps = 30;
constexpr auto kMicrophoneRetryStep = std::chrono::milliseconds(100);

int FindWordInHelper(VoskModel* model, const char* word) { return model->host->FindWord(word); }

std::string CurrentGrammar(RecogniserHost& host) {
  VoskModel model{&host};
  return BuildGrammar(&model, host.HasFindWord() ? FindWordInHelper : nullptr);
}

// Null when stop was raised first; until a microphone opens the status says there is none.
std::unique_ptr<Microphone> WaitForMicrophone(const std::atomic<bool>& stop) {
  while (!stop.load()) {
    if (auto microphone = OpenDefaultMicrophone(stop)) return microphone;
    PublishRunStatus(stop, Engine().voiceStatus, VoiceNoMicrophone);
    for (int step = 0; step < kMicrophoneRetrySteps && !stop.load(); ++step) {
      std::this_thread::sleep_for(kMicrophoneRetryStep);
    }
  }
  return nullptr;
}

enum class CaptureEnd { Stopped, Lost, NoRecogniser };

CaptureEnd Capture(RecogniserHost& host, Microphone& microphone, uint32_t& generation, const std::atomic<bool>& stop) {
  while (true) {
    const Microphone::Wait waited = microphone.WaitForBlock(kBlockWaitMs);
    if (stop.load()) return CaptureEnd::Stopped;
    if (!FollowVocabulary(host, generation)) return CaptureEnd::NoRecogniser;
    for (auto block = microphone.TakeBlock(); !block.empty(); block = microphone.TakeBlock()) {
      RecogniseBlock(host, block, stop);
    }
    if (waited == Microphone::Wait::Lost) return CaptureEnd::Lost;
  }
}

}  // namespace

VoiceRunSettings CurrentVoiceRunSettings() {
  const EngineState& engine = Engine();
  return {EngineProgramFolder(), EngineConfigFolder(), engine.settings.voiceModel, engine.settings.voiceDllPath};
}

void RecogniseBlock(RecogniserHost& host, std::span<const uint8_t> block, const std::atomic<bool>& stop) {
  if (block.empty() || host.AcceptWaveform(block) != 1 || stop.load()) return;
  DispatchRecognisedText(ResultText(host.Result()));
}

bool FollowVocabulary(RecogniserHost& host, uint32_t& generation) {
  const uint32_t current = Engine().grammarGeneration.load();
  if (current == generation) return true;
  generation = current;
  const std::string grammar = CurrentGrammar(host);
  return host.SetGrammar(grammar) || host.NewRecogniser(grammar);
}

void VoiceThread(const VoiceRunSettings& settings, const std::atomic<bool>& stop) {
  PublishRunStatus(stop, Engine().voiceStatus, VoiceLoading);
  RecogniserHost host(JoinPath(settings.programFolder, u"virelo-voice-host"), stop);
  switch (host.LoadLibrary(SpeechLibraryPaths(settings.programFolder, settings.voiceDllPath))) {
    case RecogniserHost::Library::Loaded: break;
    case RecogniserHost::Library::Missing: PublishRunStatus(stop, Engine().voiceStatus, VoiceNoLibrary); return;
    default: PublishRunStatus(stop, Engine().voiceStatus, VoiceInitError); return;
  }
  if (!host.LoadModel(ToUtf8(ModelFolder(settings.configFolder, settings.voiceModel)))) {
    PublishRunStatus(stop, Engine().voiceStatus, VoiceNoModel);
    return;
  }
  uint32_t generation = Engine().grammarGeneration.load();
  if (!host.NewRecogniser(CurrentGrammar(host))) {
    PublishRunStatus(stop, Engine().voiceStatus, VoiceInitError);
    return;
  }
  // A capture that is lost (a stream error, a device unplugged, a server gone quiet) goes back to
  // waiting for a microphone.
  while (auto microphone = WaitForMicrophone(stop)) {
    PublishRunStatus(stop, Engine().voiceStatus, VoiceActive);
    switch (Capture(host, *microphone, generation, stop)) {
      case CaptureEnd::Stopped: return;
      case CaptureEnd::NoRecogniser: PublishRunStatus(stop, Engine().voiceStatus, VoiceInitError); return;
      case CaptureEnd::Lost: break;
    }
  }
}

}  // namespace virelo
