#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace virelo::test {

// A visible window of the test's own that records the keys and left clicks it receives
// ("key down 81", "left up"), as the program the user works in would see them.
class RecordingWindow {
 public:
  RecordingWindow();
  ~RecordingWindow();
  RecordingWindow(const RecordingWindow&) = delete;
  RecordingWindow& operator=(const RecordingWindow&) = delete;

  // Brings the window to the front with the keyboard focus and the pointer over it.
  bool TakeFocus();
  const std::vector<std::string>& events() const { return events_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND window_ = nullptr;
  std::vector<std::string> events_;
};

// A press and release of a virtual key through the system's input queue.
void PressKey(WORD virtualKey);

}  // namespace virelo::test
