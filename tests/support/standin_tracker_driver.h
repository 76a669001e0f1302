#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace virelo::test {

struct TrackerCall {
  int64_t ms;  // the monotonic clock, as std::chrono::steady_clock counts it
  std::string function;
  std::string arguments;
  int result = 0;
};

// The test's side of the stand-in tracker library: its script and its call log, in a folder of
// their own named in the environment, so that a stand-in loaded here or by a program started
// from here follows them.
class StandInTracker {
 public:
  enum Build { Full, WithoutOptional, WithoutNeeded, BlockingWait };

  StandInTracker();
  ~StandInTracker();
  StandInTracker(const StandInTracker&) = delete;
  StandInTracker& operator=(const StandInTracker&) = delete;

  static std::string LibraryFile(Build build);
  // Copies a build into folder under the vendor's file name; returns the new file's path.
  static std::string InstallInto(const std::string& folder, Build build = Full);

  // Appends one script line.
  void Say(const std::string& line);
  std::vector<TrackerCall> Calls() const;
  // The functions called, in order, without the waits and the processing of callbacks.
  std::vector<std::string> SetupCalls() const;
  // The first call of function, or an empty call when there was none.
  TrackerCall First(const std::string& function) const;
  size_t Count(const std::string& function) const;
  bool WaitForCalls(const std::string& function, size_t count = 1, int timeoutMs = 5000) const;

 private:
  TempFolder folder_;
};

}  // namespace virelo::test
