// What wheels files cost a running virelo-engine, handed over with the request socket as
// virelo-send hands them: the time until the answer, the longest the engine's GUI thread keeps
// a status request waiting meanwhile (another client asks every millisecond), and the memory
// the engine's resident set grows by at its peak, read from /proc. Files as a hostile or careless
// program makes them, within the 16 MB size limit:
//   refused:   195,000 wheels of 24 empty functions (16 MB), past the 1,000-wheel limit;
//   typical:   1,000 wheels of 24 functions with a name, colour, icon, phrase and two steps;
//   heaviest:  1,000 wheels of 24 functions of 15 steps each, up to the size limit.
// A file handed over is read on a worker; only taking its wheels is the GUI thread's.
// Finally default.json again: the resident set then, against the one after the start.
#include <benchmark/benchmark.h>
#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "bench/bench_support.h"
#include "engine/config/text.h"
#include "engine/config/wheels_file.h"
#include "engine/platform/keyboard_layout.h"
#include "engine/platform/request_socket.h"
#include "tests/support/engine_process.h"
#include "tests/support/files.h"
#include "tests/support/xvfb.h"

namespace {

using Clock = std::chrono::steady_clock;

long ProcKb(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// The peak so far becomes the present.
void ResetPeak(pid_t pid) { std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5"; }

std::string Repeat(const std::string& piece, int count, const std::string& separator = ",") {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i ? separator : "") + piece;
  return out;
}

std::string RefusedFile() {
  const std::string wheel = "{\"actions\":[" + Repeat("{}", 24) + "]}";
  std::string text = "{\"wheels\":[";
  while (text.size() + wheel.size() + 3 < 16 * 1024 * 1024) text += wheel + ",";
  text.back() = ']';
  return text + "}";
}

std::string TypicalFile() {
  const std::string function =
      "{\"name\":\"Kopiuj\",\"color\":\"#3366CC\",\"icon\":\"icons/copy.png\",\"voice\":\"kopiuj\",\"steps\":["
      "{\"key\":\"ctrl\",\"action\":\"hold\",\"value\":0},{\"key\":\"c\",\"action\":\"click\"}]}";
  const std::string wheel = "{\"name\":\"Koło\",\"actions\":[" + Repeat(function, 24) + "]}";
  return "{\"wheels\":[" + Repeat(wheel, 1000) + "]}";
}

std::string HeaviestFile() {
  const std::string function = "{\"name\":\"f\",\"steps\":[" + Repeat("{\"key\":\"a\",\"action\":\"click\",\"value\":2}", 15) + "]}";
  const std::string wheel = "{\"actions\":[" + Repeat(function, 24) + "]}";
  return "{\"wheels\":[" + Repeat(wheel, 1000) + "]}";
}

struct Handover {
  double ms;
  double longestStatusMs;
  long peakAddedKb;
  std::string answer;
};

double StatusMs() {
  std::string answer;
  const Clock::time_point start = Clock::now();
  virelo::SendEngineRequest(virelo::RequestKind::Status, 0, {}, answer);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Handover Activate(pid_t engine, const std::string& path) {
  const std::u16string wide = virelo::FromUtf8(path);
  std::string data;
  for (const char16_t unit : wide) {
    data += static_cast<char>(unit & 0xFF);
    data += static_cast<char>(unit >> 8);
  }
  ResetPeak(engine);
  const long before = ProcKb(engine, "VmRSS");
  Handover handover{};
  std::atomic<bool> done{false};
  std::thread asker([&] {
    while (!done) {
      handover.longestStatusMs = std::max(handover.longestStatusMs, StatusMs());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const Clock::time_point start = Clock::now();
  virelo::SendEngineRequest(virelo::RequestKind::ActivateFile, 1, data, handover.answer);
  handover.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  done = true;
  asker.join();
  handover.peakAddedKb = ProcKb(engine, "VmHWM") - before;
  return handover;
}

void BM_WheelsFiles(benchmark::State& state) {
  virelo::test::XvfbServer xvfb;
  virelo::test::ScopedDisplay display{xvfb};
  const std::map<std::string, std::string> files = {{"config.json", "{\"gazeEnabled\":false,\"voiceEnabled\":false}"}};
  virelo::test::EngineProcess engine(files);
  const pid_t pid = engine.pid();
  const std::map<std::string, std::string> made = {
      {"refused.json", RefusedFile()}, {"typical.json", TypicalFile()}, {"heaviest.json", HeaviestFile()}};
  for (const auto& [name, bytes] : made) virelo::test::WriteFile(engine.folder() + "/" + name, bytes);
  // One hand-over of the starter file first, so that the start figure holds what it costs.
  Activate(pid, engine.folder() + "/default.json");
  const long startKb = ProcKb(pid, "VmRSS");
  for (auto _ : state) {
    for (const char* name : {"refused.json", "typical.json", "heaviest.json"}) {
      std::vector<double> ms, stall, peak;
      std::string answer;
      for (int i = 0; i < 5; ++i) {
        const Handover handover = Activate(pid, engine.folder() + "/" + name);
        ms.push_back(handover.ms);
        stall.push_back(handover.longestStatusMs);
        peak.push_back(static_cast<double>(handover.peakAddedKb) / 1024);
        answer = handover.answer;
      }
      const std::string label = std::string(name).substr(0, std::string(name).find('.'));
      state.counters[label + "_answer"] = std::stod(answer);
      state.counters[label + "_ms_median"] = virelo::bench::Median(ms);
      state.counters[label + "_longest_status_ms_median"] = virelo::bench::Median(stall);
      state.counters[label + "_peak_added_mb_median"] = virelo::bench::Median(peak);
    }
    Activate(pid, engine.folder() + "/default.json");
    state.counters["rss_start_mb"] = static_cast<double>(startKb) / 1024;
    state.counters["rss_after_default_mb"] = static_cast<double>(ProcKb(pid, "VmRSS")) / 1024;
  }
}
BENCHMARK(BM_WheelsFiles)->Iterations(1)->Unit(benchmark::kMillisecond);

// The reading alone, in this process, without the hand-over and without taking the wheels.
void BM_ReadWheelsText(benchmark::State& state, std::string (*make)()) {
  virelo::SetCurrentKeyboardLayout(&virelo::UsKeyboardLayout());
  const std::u16string text = virelo::FromUtf8(make());
  for (auto _ : state) {
    std::vector<virelo::Wheel> wheels;
    benchmark::DoNotOptimize(virelo::ReadWheelsText(text, wheels));
  }
}
BENCHMARK_CAPTURE(BM_ReadWheelsText, refused, RefusedFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadWheelsText, typical, TypicalFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadWheelsText, heaviest, HeaviestFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return virelo::bench::RunBenchmarks(argc, argv) ? 0 : 1; }
