#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/seen_input.h"
#include "tests/support/temp_folder.h"

namespace virelo::test {

struct WindowFacts {
  HWND id = nullptr;
  int x = 0, y = 0, width = 0, height = 0;
  bool mapped = false;  // shown
};

// Another program's view of the desktop and its pointer.
class DesktopClient {
 public:
  // Top-level windows of that window class.
  std::vector<WindowFacts> WindowsOfClass(const std::string& className);
  // The virtual key that types a Latin-1 keysym (for letters and digits, its character).
  uint8_t KeycodeOf(uint32_t keysym);
  void MovePointer(int x, int y);
};

// Another program on the desktop, as synthetic input reaches it: a window on a thread of its
// own covers the screen and holds the focus, and every key and button message it receives is
// kept in order, with the message's time and pointer place.
class InputRecorder {
 public:
  InputRecorder();
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  // What was seen so far, once that is at least count events or timeoutMs has passed. The
  // calling thread's messages (the engine's loop) are dispatched meanwhile.
  const std::vector<SeenInput>& WaitFor(size_t count, int timeoutMs = 5000);
  bool KeyIsDown(uint8_t virtualKey);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Record(SeenInput::Kind kind, uint8_t detail);
  void Run();

  std::thread thread_;
  HWND window_ = nullptr;
  DWORD threadId_ = 0;
  std::mutex mutex_;
  bool ready_ = false;
  std::vector<SeenInput> received_;  // by the window's thread, under mutex_
  std::vector<SeenInput> seen_;
};

// An engine in this test process, on the desktop Wine shows, reading its files from a fresh
// folder. Each test runs in a process of its own, so the engine's one state starts new every time.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest();
  void WriteProgramFile(const std::string& name, const std::string& bytes);
  std::string ProgramFile(const std::string& name) const { return folder_.path() + "\\" + name; }

  TempFolder folder_;
  DesktopClient client_;
};

// Dispatches the calling thread's messages until done() holds or timeoutMs has passed.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);

}  // namespace virelo::test
