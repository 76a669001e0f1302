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
//
// The GUI thread's own time, in this process: the longest the loop of the engine's thread spends
// in one go while a file is activated or the configuration reloaded from another thread (as the
// panel does), against the same call made on the engine's thread (as the panel did before); and
// the start with those files named in config.json and a voice.json past the phrase limit: the
// start call plus the longest go of the loop until the files are taken, against reading them all
// on the engine's thread.
#include <benchmark/benchmark.h>
#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "bench/bench_support.h"
#include "bench/large_files.h"
#include <glib.h>

#include "engine/config/text.h"
#include "engine/config/wheels_file.h"
#include "engine/core/configuration_loading.h"
#include "engine/core/engine_control.h"
#include "engine/core/control_api.h"
#include "engine/core/engine_state.h"
#include "engine/platform/keyboard_layout.h"
#include "engine/platform/request_socket.h"
#include "tests/support/engine_process.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb.h"

namespace {

using virelo::bench::CrowdedVoiceFile;
using virelo::bench::HeaviestFile;
using virelo::bench::Repeat;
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


double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs the loop of this thread until done holds; the longest single go of it, in ms.
double LongestGoUntil(const std::function<bool()>& done) {
  double longest = 0;
  while (!done()) {
    const Clock::time_point start = Clock::now();
    const bool dispatched = g_main_context_iteration(nullptr, FALSE);
    longest = std::max(longest, MsSince(start));
    if (!dispatched) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return longest;
}

// The call on another thread, the loop running here meanwhile: the longest go of the loop.
double AsideMs(const std::function<void()>& call) {
  std::atomic<bool> done{false};
  std::thread caller([&] {
    call();
    done = true;
  });
  const double longest = LongestGoUntil([&] { return done.load(); });
  caller.join();
  return longest;
}

double HereMs(const std::function<void()>& call) {
  const Clock::time_point start = Clock::now();
  call();
  return MsSince(start);
}

void BM_GuiThreadTime(benchmark::State& state) {
  virelo::test::XvfbServer xvfb;
  virelo::test::ScopedDisplay display{xvfb};
  virelo::test::TempFolder folder;
  const std::string heaviest = folder.path() + "/heaviest.json";
  virelo::test::WriteFile(heaviest, HeaviestFile());
  virelo::test::WriteFile(folder.path() + "/typical.json", TypicalFile());
  virelo::test::WriteFile(folder.path() + "/refused.json", RefusedFile());
  virelo::test::WriteFile(folder.path() + "/voice.json", CrowdedVoiceFile());
  virelo::test::WriteFile(folder.path() + "/config.json",
                          "{\"gazeEnabled\":false,\"voiceEnabled\":false,\"wheelsFile\":\"" + heaviest + "\"}");
  virelo::Engine().configFolder = virelo::FromUtf8(folder.path());
  setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
  for (auto _ : state) {
    const double startCall = HereMs([] { OverlayEngineStart(); });
    // The drawing made in advance is no file's work.
    virelo::LeaveOutWarmUp();
    const double startLongest = LongestGoUntil([] { return virelo::Engine().configurationTaken; });
    state.counters["start_call_ms"] = startCall;
    state.counters["start_longest_go_ms"] = startLongest;
    state.counters["start_files_here_ms"] = HereMs([] { virelo::LoadConfiguration(); });
    for (const char* name : {"refused", "typical", "heaviest"}) {
      const std::u16string path = virelo::FromUtf8(folder.path() + "/" + name + ".json");
      std::vector<double> aside, here;
      for (int i = 0; i < 5; ++i) {
        aside.push_back(AsideMs([&] { OverlayActivateWheelFile(path.c_str()); }));
        here.push_back(HereMs([&] { OverlayActivateWheelFile(path.c_str()); }));
      }
      state.counters[std::string("activate_") + name + "_aside_longest_go_ms_median"] = virelo::bench::Median(aside);
      state.counters[std::string("activate_") + name + "_here_ms_median"] = virelo::bench::Median(here);
    }
    std::vector<double> aside, here;
    for (int i = 0; i < 5; ++i) {
      aside.push_back(AsideMs([] { OverlayReloadConfig(); }));
      here.push_back(HereMs([] { OverlayReloadConfig(); }));
    }
    state.counters["reload_aside_longest_go_ms_median"] = virelo::bench::Median(aside);
    state.counters["reload_here_ms_median"] = virelo::bench::Median(here);
    OverlayEngineStop();
  }
}
BENCHMARK(BM_GuiThreadTime)->Iterations(1)->Unit(benchmark::kMillisecond);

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
