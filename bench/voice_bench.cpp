// Matching an utterance, rebuilding the phrase list and building the grammar: with the fixed
// phrases and 24 wheels of 10 spoken functions each, and at 1,000, 10,000 and 100,000 function
// phrases (wheels of 24), to see that the cost per phrase stays the same.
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

// Fills the engine's wheels with spoken phrases, then times three things on them: dispatching
// recognised text, rebuilding the phrase list, and building the grammar with or without asking
// about words. The wheels and the phrase list are shared process state, so a benchmark first calls
// one of the two loaders, which replace the wheels only when their shape differs from the one
// wanted. The runs registered before BM_DispatchLastPhraseDelivered find no event loop attached;
// that one attaches it and counts what arrives. Registration order therefore matters.
constexpr int kWheels = 24;
constexpr int kFunctionsPerWheel = 10;
constexpr int kFunctionsPerLargeWheel = 24;

// Both indices count from 0 while the spoken numbers count from 1: wheel 23, function 9 gives the
// words for 24 and 10.
std::u16string FunctionPhrase(int wheel, int function) {
  return u"koło " + virelo::NumberWord(wheel + 1) + u" funkcja " + virelo::NumberWord(function + 1);
}

// Distinct phrases of about the same length for any number of wheels.
std::u16string LargePhrase(int wheel, int function) {
  // The wheel is written in digits, because the largest run has 4,167 wheels. Its index is used as
  // it is, from 0, unlike the function's, which is raised by one.
  return u"polecenie " + virelo::FromUtf8(std::to_string(wheel)) + u" funkcja " + virelo::NumberWord(function + 1);
}

void LoadVocabulary() {
  virelo::EngineState& engine = virelo::Engine();
  // The library may call a benchmark function several times while it settles the iteration count,
  // so a vocabulary already in place is kept. The large ones have at least 42 wheels and never
  // pass for this one.
  if (engine.wheels.size() == kWheels && engine.wheels[0].actions.size() == kFunctionsPerWheel) return;
  engine.settings.voiceGlobal = true;
  engine.wheels.clear();
  for (int w = 0; w < kWheels; ++w) {
    virelo::Wheel wheel;
    wheel.actions.resize(kFunctionsPerWheel);
    for (int a = 0; a < kFunctionsPerWheel; ++a) wheel.actions[a].voice = FunctionPhrase(w, a);
    engine.wheels.push_back(std::move(wheel));
  }
  // Editing the wheels does not touch the phrase list by itself here; it has to be rebuilt after
  // the last wheel is in.
  virelo::RebuildPhraseList();
}

// functions spoken functions in wheels of 24; returns the last one's phrase.
std::string LoadLargeVocabulary(int functions) {
  virelo::EngineState& engine = virelo::Engine();
  const int wheels = functions / kFunctionsPerLargeWheel;
  if (static_cast<int>(engine.wheels.size()) != wheels || engine.wheels[0].actions.size() != kFunctionsPerLargeWheel) {
    engine.wheels.clear();
    for (int w = 0; w < wheels; ++w) {
      virelo::Wheel wheel;
      wheel.actions.resize(kFunctionsPerLargeWheel);
      for (int a = 0; a < kFunctionsPerLargeWheel; ++a) wheel.actions[a].voice = LargePhrase(w, a);
      engine.wheels.push_back(std::move(wheel));
    }
    virelo::RebuildPhraseList();
  }
  return virelo::ToUtf8(LargePhrase(wheels - 1, kFunctionsPerLargeWheel - 1));
}

const std::string kLastPhrase = virelo::ToUtf8(FunctionPhrase(kWheels - 1, kFunctionsPerWheel - 1));

// A plain int is enough, as the benchmark's own thread runs the main context that delivers the
// messages.
int delivered = 0;
void CountMessage(uint32_t, intptr_t, intptr_t) { ++delivered; }

// Stands in for the model's word lookup. Vosk answers a negative number for a missing word, so 0
// counts as known, and neither argument is looked at.
int KnowsEveryWord(VoskModel*, const char*) { return 0; }

void BM_DispatchLastPhrase(benchmark::State& state) {
  LoadVocabulary();
  for (auto _ : state) virelo::DispatchRecognisedText(kLastPhrase);
}

void BM_DispatchUnknownPhrase(benchmark::State& state) {
  LoadVocabulary();
  // Wheel 25, function 11: one past the end of both ranges, yet worded like a real phrase.
  const std::string unknown = "koło dwadzieścia pięć funkcja jedenaście";
  for (auto _ : state) virelo::DispatchRecognisedText(unknown);
}

// The phrase of the last function of the last wheel: the whole list ahead of it.
void BM_DispatchLastPhraseAmong(benchmark::State& state) {
  const std::string last = LoadLargeVocabulary(static_cast<int>(state.range(0)));
  for (auto _ : state) virelo::DispatchRecognisedText(last);
  state.counters["phrases"] = virelo::PhraseCount();
}

void BM_RebuildPhraseListOf(benchmark::State& state) {
  LoadLargeVocabulary(static_cast<int>(state.range(0)));
  for (auto _ : state) virelo::RebuildPhraseList();
  state.counters["phrases"] = virelo::PhraseCount();
}

void BM_BuildGrammarWithoutModelOf(benchmark::State& state) {
  LoadLargeVocabulary(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(virelo::BuildGrammar(nullptr, nullptr));
  state.counters["phrases"] = virelo::PhraseCount();
}

void BM_BuildGrammarAskingEveryWordOf(benchmark::State& state) {
  LoadLargeVocabulary(static_cast<int>(state.range(0)));
  // Only its address is used, as a non-null model to hand on; KnowsEveryWord never reads through
  // it.
  static int model;
  for (auto _ : state) {
    benchmark::DoNotOptimize(virelo::BuildGrammar(reinterpret_cast<VoskModel*>(&model), KnowsEveryWord));
  }
  state.counters["phrases"] = virelo::PhraseCount();
}

// Attaching cannot be undone, so these run after the ones above, whose posts are dropped and
// which therefore measure the matching alone.
void BM_DispatchLastPhraseDelivered(benchmark::State& state) {
  LoadVocabulary();
  virelo::AttachEventLoop(CountMessage);
  int posted = 0;
  for (auto _ : state) {
    virelo::DispatchRecognisedText(kLastPhrase);
    // Emptying the queue every 64 posts keeps it short without paying for a drain at each
    // dispatch. These drains fall inside the timed loop, so their cost is part of the result.
    if (++posted % 64 == 0) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
    }
  }
  // Delivers the rest before counting: after 100 dispatches, 64 were drained in the loop and 36
  // are still queued. With FALSE the call does not block, and it returns false once nothing was
  // dispatched.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  if (delivered != posted) state.SkipWithError("a posted message was lost");
  // The counter outlives this call while posted starts at 0, so a further call by the library
  // needs it cleared.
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
// The sizes are whole numbers of 24-function wheels nearest above the round figures: 42, 417 and
// 4,167 wheels.
BENCHMARK(BM_DispatchLastPhraseAmong)->Arg(1'008)->Arg(10'008)->Arg(100'008);
BENCHMARK(BM_RebuildPhraseListOf)->Arg(1'008)->Arg(10'008)->Arg(100'008)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildGrammarWithoutModelOf)->Arg(1'008)->Arg(10'008)->Arg(100'008)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildGrammarAskingEveryWordOf)->Arg(1'008)->Arg(10'008)->Arg(100'008)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DispatchLastPhraseDelivered);
BENCHMARK(BM_BuildGrammarWithoutModel);
BENCHMARK(BM_BuildGrammarAskingEveryWord);

}  // namespace

BENCHMARK_MAIN();
