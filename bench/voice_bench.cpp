// Matching an utterance and building the grammar with the fixed phrases and 24 wheels of 10
// spoken functions each.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <string>

#include "engine/config/text.h"
#include "engine/core/engine_state.h"
#include "engine/platform/event_loop.h"
#include "engine/voice/dispatch.h"
#include "engine/voice/grammar.h"
#include "engine/voice/phrase_list.h"

namespace {

constexpr int kWheels = 24;
constexpr int kFunctionsPerWheel = 10;

std::u16string FunctionPhrase(int wheel, int function) {
  return u"koło " + virelo::NumberWord(wheel + 1) + u" funkcja " + virelo::NumberWord(function + 1);
}

void LoadVocabulary() {
  virelo::EngineState& engine = virelo::Engine();
  if (!engine.wheels.empty()) return;
  engine.settings.voiceGlobal = true;
  for (int w = 0; w < kWheels; ++w) {
    virelo::Wheel wheel;
    wheel.actions.resize(kFunctionsPerWheel);
    for (int a = 0; a < kFunctionsPerWheel; ++a) wheel.actions[a].voice = FunctionPhrase(w, a);
    engine.wheels.push_back(std::move(wheel));
  }
  virelo::RebuildPhraseList();
}

const std::string kLastPhrase = virelo::ToUtf8(FunctionPhrase(kWheels - 1, kFunctionsPerWheel - 1));

int delivered = 0;
void CountMessage(uint32_t, intptr_t, intptr_t) { ++delivered; }

int KnowsEveryWord(VoskModel*, const char*) { return 0; }

void BM_DispatchLastPhrase(benchmark::State& state) {
  LoadVocabulary();
  for (auto _ : state) virelo::DispatchRecognisedText(kLastPhrase);
}

void BM_DispatchUnknownPhrase(benchmark::State& state) {
  LoadVocabulary();
  const std::string unknown = "koło dwadzieścia pięć funkcja jedenaście";
  for (auto _ : state) virelo::DispatchRecognisedText(unknown);
}

// Attaching cannot be undone, so these run after the ones above, whose posts are dropped and
// which therefore measure the matching alone.
void BM_DispatchLastPhraseDelivered(benchmark::State& state) {
  LoadVocabulary();
  virelo::AttachEventLoop(CountMessage);
  int posted = 0;
  for (auto _ : state) {
    virelo::DispatchRecognisedText(kLastPhrase);
    if (++posted % 64 == 0) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
    }
  }
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  if (delivered != posted) state.SkipWithError("a posted message was lost");
  delivered = 0;
}

void BM_BuildGrammarWithoutModel(benchmark::State& state) {
  LoadVocabulary();
  for (auto _ : state) benchmark::DoNotOptimize(virelo::BuildGrammar(nullptr, nullptr));
}

void BM_BuildGrammarAskingEveryWord(benchmark::State& state) {
  LoadVocabulary();
  static int model;
  for (auto _ : state) {
    benchmark::DoNotOptimize(virelo::BuildGrammar(reinterpret_cast<VoskModel*>(&model), KnowsEveryWord));
  }
}

BENCHMARK(BM_DispatchLastPhrase);
BENCHMARK(BM_DispatchUnknownPhrase);
BENCHMARK(BM_DispatchLastPhraseDelivered);
BENCHMARK(BM_BuildGrammarWithoutModel);
BENCHMARK(BM_BuildGrammarAskingEveryWord);

}  // namespace

BENCHMARK_MAIN();
