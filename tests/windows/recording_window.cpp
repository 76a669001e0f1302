/*
 * Shows a window that turns key and left button messages into text, and sends key presses for it
 * to receive. Events are added while the creating thread dispatches its messages, so a test has to
 * pump, as WaitUntil does, before it reads them.
 */
#include "tests/windows/recording_window.h"

#include "tests/windows/engine_instance.h"

namespace virelo::test {

RecordingWindow::RecordingWindow() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"VireloTestRecorder";
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  RegisterClassW(&windowClass);
  window_ = CreateWindowExW(0, windowClass.lpszClassName, L"recorder", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400,
                            300, nullptr, nullptr, windowClass.hInstance, nullptr);
  // Messages sent during creation arrive before this pointer is set; Procedure finds null then and
  // only passes them on.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

RecordingWindow::~RecordingWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
}

bool RecordingWindow::TakeFocus() {
  if (window_ == nullptr) return false;
  ShowWindow(window_, SW_SHOWNORMAL);
  SetForegroundWindow(window_);
  SetFocus(window_);
  RECT area;
  GetWindowRect(window_, &area);
  // Button input goes to the window under the pointer, so the pointer is put at the middle of this
  // one.
  SetCursorPos((area.left + area.right) / 2, (area.top + area.bottom) / 2);
  // The foreground change may take a while, so success is judged by what the system reports within
  // 5 s.
  return WaitUntil([&] { return GetForegroundWindow() == window_; }, 5000);
}

LRESULT CALLBACK RecordingWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<RecordingWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr) {
    switch (message) {
      // wParam is the virtual key code, so Q is recorded as "key down 81".
      case WM_KEYDOWN: self->events_.push_back("key down " + std::to_string(wParam)); break;
      case WM_KEYUP: self->events_.push_back("key up " + std::to_string(wParam)); break;
      case WM_LBUTTONDOWN: self->events_.push_back("left down"); break;
      case WM_LBUTTONUP: self->events_.push_back("left up"); break;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void PressKey(WORD virtualKey) {
  INPUT keys[2] = {};
  for (INPUT& key : keys) {
    key.type = INPUT_KEYBOARD;
    key.ki.wVk = virtualKey;
    key.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
  }
  // Only the second entry is a release; one SendInput call keeps other input from falling between
  // the two.
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, keys, sizeof(INPUT));
}

}  // namespace virelo::test
