// The recogniser host with the stand-in speech library in virelo-voice-host: from a block the
// sound server filled to the command posted to the hub, and picking up a changed vocabulary of
// 554 phrases (the 314 fixed ones and 24 wheels of 10 spoken functions).
#include <benchmark/benchmark.h>
#include <glib.h>
#include <stdlib.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/config/text.h"
#include "engine/core/engine_state.h"
#include "engine/platform/event_loop.h"
#include "engine/platform/file_system.h"
#include "engine/voice/grammar.h"
#include "engine/voice/phrase_list.h"
#include "engine/voice/recogniser_host.h"
#include "engine/voice/voice_thread.h"

namespace {

constexpr int kWheels = 24;
constexpr int kFunctionsPerWheel = 10;
constexpr int kPhrases = 554;

std::atomic<bool> neverStop{false};
int delivered = 0;
void CountMessage(uint32_t, intptr_t, intptr_t) { ++delivered; }

void LoadVocabulary() {
  virelo::EngineState& engine = virelo::Engine();
  if (!engine.wheels.empty()) return;
  for (int w = 0; w < kWheels; ++w) {
    virelo::Wheel wheel;
    wheel.actions.resize(kFunctionsPerWheel);
    for (int a = 0; a < kFunctionsPerWheel; ++a) {
      wheel.actions[a].voice = u"koło " + virelo::NumberWord(w + 1) + u" funkcja " + virelo::NumberWord(a + 1);
    }
    engine.wheels.push_back(std::move(wheel));
  }
  virelo::RebuildPhraseList();
}

const std::string& ModelFolder() {
  static const std::string folder = [] {
    std::string pattern = "/tmp/virelo-bench-XXXXXX";
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder;
}

// A host ready to listen, as the voice thread has it after its set-up.
std::unique_ptr<virelo::RecogniserHost> ReadyHost(const char* library) {
  auto host = std::make_unique<virelo::RecogniserHost>(virelo::FromUtf8(VIRELO_PROGRAM_FOLDER "/virelo-voice-host"), neverStop);
  if (host->LoadLibrary({library}) != virelo::RecogniserHost::Library::Loaded || !host->LoadModel(ModelFolder()) ||
      !host->NewRecogniser(virelo::BuildGrammar(nullptr, nullptr))) {
    return nullptr;
  }
  return host;
}

void BM_FilledBlockToPostedCommand(benchmark::State& state) {
  setenv("VIRELO_STANDIN_ANSWER", "{\n  \"text\" : \"koło dwadzieścia cztery funkcja dziesięć\"\n}", 1);
  LoadVocabulary();
  virelo::Engine().voiceGlobal.store(true);
  virelo::AttachEventLoop(CountMessage);
  auto host = ReadyHost(VIRELO_STANDIN_LIBRARY);
  unsetenv("VIRELO_STANDIN_ANSWER");
  if (!host) return state.SkipWithError("the host did not start");
  std::array<uint8_t, 3200> block{};
  for (auto _ : state) {
    const int before = delivered;
    virelo::RecogniseBlock(*host, block, neverStop);
    while (delivered == before && g_main_context_iteration(nullptr, TRUE)) {
    }
  }
}

// A vocabulary change as the capture loop meets it: the grammar built again (the helper asked
// about each word once per model) and handed to the recogniser.
void GrammarRebuild(benchmark::State& state, const char* library, bool wordsAskedBefore) {
  LoadVocabulary();
  if (virelo::PhraseCount() != kPhrases) return state.SkipWithError("not 554 phrases");
  auto host = ReadyHost(library);
  if (!host) return state.SkipWithError("the host did not start");
  uint32_t generation = virelo::Engine().grammarGeneration.load() - 1;
  for (auto _ : state) {
    if (!wordsAskedBefore) {
      state.PauseTiming();
      host->LoadModel(ModelFolder());
      host->NewRecogniser("[\"[unk]\"]");
      state.ResumeTiming();
    }
    if (!virelo::FollowVocabulary(*host, generation)) return state.SkipWithError("no recogniser");
    generation -= 1;
  }
}

void BM_GrammarRebuildNewRecogniser(benchmark::State& state) { GrammarRebuild(state, VIRELO_STANDIN_LIBRARY, true); }
void BM_GrammarRebuildSetGrammar(benchmark::State& state) { GrammarRebuild(state, VIRELO_STANDIN_SET_GRM_LIBRARY, true); }
void BM_GrammarRebuildFirstForTheModel(benchmark::State& state) { GrammarRebuild(state, VIRELO_STANDIN_LIBRARY, false); }

BENCHMARK(BM_FilledBlockToPostedCommand)->Repetitions(5)->DisplayAggregatesOnly();
BENCHMARK(BM_GrammarRebuildNewRecogniser)->Repetitions(5)->DisplayAggregatesOnly();
BENCHMARK(BM_GrammarRebuildSetGrammar)->Repetitions(5)->DisplayAggregatesOnly();
BENCHMARK(BM_GrammarRebuildFirstForTheModel)->Repetitions(5)->DisplayAggregatesOnly();

}  // namespace

BENCHMARK_MAIN();
