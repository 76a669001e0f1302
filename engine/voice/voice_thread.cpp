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
  const bool askWords = host.HasFindWord();
  std::string grammar = BuildGrammar(&model, askWords ? FindWordInHelper : nullptr);
  // A find-word that failed part-way counts as absent: every phrase goes in, not only those
  // asked about before the failure.
  if (askWords && !host.HasFindWord()) grammar = BuildGrammar(nullptr, nullptr);
  return grammar;
}

// Calls again while the helper died or hung and the host still tries (each try after the
// restart backoff).
template <typename HostCall>
auto Retried(RecogniserHost& host, HostCall call) {
  auto result = call();
  while (host.LastCallFaulted() && host.MayRetry()) result = call();
  return result;
}

void Publish(const std::atomic<bool>& stop, int status) { PublishRunStatus(stop, Engine().voiceStatus, status); }

// Null when stop was raised first; until a microphone opens the status says there is none.
std::unique_ptr<Microphone> WaitForMicrophone(const std::atomic<bool>& stop) {
  while (!stop.load()) {
    if (auto microphone = OpenDefaultMicrophone(stop)) return microphone;
    Publish(stop, VoiceNoMicrophone);
    for (int step = 0; step < kMicrophoneRetrySteps && !stop.load(); ++step) {
      std::this_thread::sleep_for(kMicrophoneRetryStep);
    }
  }
  return nullptr;
}

enum class CaptureEnd { Stopped, Lost, NoRecogniser, LibraryFault };

// "aktywny" while the recogniser answers. One crash that a quick restart mends keeps it; a hang,
// or a restart that fails too, shows the model loading again until blocks are answered.
bool Listening(const RecogniserHost& host) {
  return host.LastCallAnswered() || (host.FaultsInARow() < 2 && !host.LastFaultWasStall());
}

CaptureEnd Capture(RecogniserHost& host, Microphone& microphone, uint32_t& generation, const std::atomic<bool>& stop) {
  bool listening = true;
  while (true) {
    const Microphone::Wait waited = microphone.WaitForBlock(kBlockWaitMs);
    if (stop.load()) return CaptureEnd::Stopped;
    if (!FollowVocabulary(host, generation)) return host.GaveUp() ? CaptureEnd::LibraryFault : CaptureEnd::NoRecogniser;
    for (auto block = microphone.TakeBlock(); !block.empty(); block = microphone.TakeBlock()) {
      RecogniseBlock(host, block, stop);
      if (stop.load()) return CaptureEnd::Stopped;
      if (host.GaveUp()) return CaptureEnd::LibraryFault;
      if (Listening(host) != listening) {
        listening = !listening;
        Publish(stop, listening ? VoiceActive : VoiceLoading);
      }
    }
    if (waited == Microphone::Wait::Lost) return CaptureEnd::Lost;
  }
}

}  // namespace

VoiceRunSettings CurrentVoiceRunSettings() {
  const EngineState& engine = Engine();
  return {EngineProgramFolder(), EngineConfigFolder(), engine.settings.voiceModel, engine.settings.voiceDllPath,
          engine.voiceDeadlines};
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
  return host.SetGrammar(grammar) || Retried(host, [&] { return host.NewRecogniser(grammar); });
}

void VoiceThread(const VoiceRunSettings& settings, const std::atomic<bool>& stop) {
  Publish(stop, VoiceLoading);
  const std::u16string helper = JoinPath(settings.programFolder, u"virelo-voice-host");
  // Without the helper program no start could work: that is no fault of the library.
  if (!PathExists(helper)) {
    Publish(stop, VoiceInitError);
    return;
  }
  RecogniserHost host(helper, stop, settings.deadlines);
  const auto library =
      Retried(host, [&] { return host.LoadLibrary(SpeechLibraryPaths(settings.programFolder, settings.voiceDllPath)); });
  switch (library) {
    case RecogniserHost::Library::Loaded: break;
    case RecogniserHost::Library::Missing: Publish(stop, VoiceNoLibrary); return;
    case RecogniserHost::Library::Faulted: Publish(stop, VoiceLibraryFault); return;
    default: Publish(stop, VoiceInitError); return;
  }
  const std::string modelFolder = ToUtf8(ModelFolder(settings.configFolder, settings.voiceModel));
  if (!Retried(host, [&] { return host.LoadModel(modelFolder); })) {
    Publish(stop, host.GaveUp() ? VoiceLibraryFault : VoiceNoModel);
    return;
  }
  uint32_t generation = Engine().grammarGeneration.load();
  if (!Retried(host, [&] { return host.NewRecogniser(CurrentGrammar(host)); })) {
    Publish(stop, host.GaveUp() ? VoiceLibraryFault : VoiceInitError);
    return;
  }
  // A capture that is lost (a stream error, a device unplugged, a server gone quiet) goes back to
  // waiting for a microphone.
  while (auto microphone = WaitForMicrophone(stop)) {
    Publish(stop, VoiceActive);
    switch (Capture(host, *microphone, generation, stop)) {
      case CaptureEnd::Stopped: return;
      case CaptureEnd::NoRecogniser: Publish(stop, VoiceInitError); return;
      case CaptureEnd::LibraryFault: Publish(stop, VoiceLibraryFault); return;
      case CaptureEnd::Lost: break;
    }
  }
}

}  // namespace virelo
