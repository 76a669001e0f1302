#include "tests/support/standin_tracker_driver.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/files.h"

namespace virelo::test {

// The library reads these variables once, as it loads, so this object must exist before that.
StandInTracker::StandInTracker() {
  WriteFile(folder_.path() + "/script", "");
  setenv("VIRELO_TRACKER_SCRIPT", (folder_.path() + "/script").c_str(), 1);
  setenv("VIRELO_TRACKER_LOG", (folder_.path() + "/log").c_str(), 1);
}

StandInTracker::~StandInTracker() {
  unsetenv("VIRELO_TRACKER_SCRIPT");
  unsetenv("VIRELO_TRACKER_LOG");
}

std::string StandInTracker::LibraryFile(Build build) {
  // Indexed by Build, so the order must match the enum.
  static const char* const names[] = {"full", "without-optional", "without-needed", "blocking-wait"};
  return std::string(VIRELO_STANDIN_TRACKER_FOLDER) + "/libstandin-tracker-" + names[build] + ".so";
}

std::string StandInTracker::InstallInto(const std::string& folder, Build build) {
  const std::string target = folder + "/libtobii_stream_engine.so";
  std::filesystem::copy_file(LibraryFile(build), target, std::filesystem::copy_options::overwrite_existing);
  return target;
}

void StandInTracker::Say(const std::string& line) {
  std::ofstream script(folder_.path() + "/script", std::ios::app);
  // The library applies a line only once its newline has arrived.
  script << line << '\n';
  if (!script.flush()) throw std::runtime_error("cannot write the stand-in tracker's script");
}

std::vector<TrackerCall> StandInTracker::Calls() const {
  std::vector<TrackerCall> calls;
  std::istringstream lines(ReadFile(folder_.path() + "/log"));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    TrackerCall call;
    if (!(words >> call.ms >> call.function)) continue;
    std::getline(words >> std::ws, call.arguments);
    // "12 tobii_api_destroy api=ok => 0" becomes ms 12, the function, arguments "api=ok" and
    // result 0. The last arrow counts, so one inside the arguments survives; a line without any is
    // skipped.
    const size_t arrow = call.arguments.rfind(" => ");
    if (arrow == std::string::npos) continue;
    call.result = std::atoi(call.arguments.c_str() + arrow + 4);
    call.arguments.erase(arrow);
    calls.push_back(std::move(call));
  }
  return calls;
}

std::vector<std::string> StandInTracker::SetupCalls() const {
  std::vector<std::string> functions;
  for (const TrackerCall& call : Calls()) {
    if (call.function != "tobii_wait_for_callbacks" && call.function != "tobii_device_process_callbacks") {
      functions.push_back(call.function);
    }
  }
  return functions;
}

TrackerCall StandInTracker::First(const std::string& function) const {
  for (TrackerCall& call : Calls()) {
    if (call.function == function) return call;
  }
  return {};
}

size_t StandInTracker::Count(const std::string& function) const {
  size_t count = 0;
  for (const TrackerCall& call : Calls()) count += call.function == function;
  return count;
}

// The count is a total, not new calls: after two, waiting for one more takes count 3. Once the
// script has said quiet, waits and processing are not logged and no longer add to it.
bool StandInTracker::WaitForCalls(const std::string& function, size_t count, int timeoutMs) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Count(function) < count) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace virelo::test
