#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

namespace virelo::test {

// A copy of the Windows program folder in a fresh temporary folder, with virelo-engine.exe
// started from it and answering; ended (WM_QUIT to its loop, then killed) and removed with it.
class EngineInstance {
 public:
  // files: extra files to lay into the folder before the start (name, bytes).
  explicit EngineInstance(std::initializer_list<std::pair<std::string, std::string>> files = {});
  ~EngineInstance();
  EngineInstance(const EngineInstance&) = delete;
  EngineInstance& operator=(const EngineInstance&) = delete;

  bool Started() const { return started_; }
  const std::string& folder() const { return folder_; }
  // Runs a program of the folder with arguments and waits for its exit code (-1 after 20 s).
  int Run(const std::string& program, const std::string& arguments, std::string* output = nullptr) const;

 private:
  std::string folder_;
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

// The folder of the running test program, where the build puts the program folder's path.
std::string ProgramFolder();
// Polls condition every 20 ms for at most timeoutMs, dispatching the thread's window messages.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

}  // namespace virelo::test
