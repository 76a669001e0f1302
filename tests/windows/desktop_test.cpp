/*
 * Lets tests look at and drive a Windows desktop: it lists windows, moves the pointer and records
 * the keys and buttons that arrive. The recorder's window lives on a thread of its own, where Run
 * pumps messages, Procedure sorts them and Record stores them under mutex_. The test's thread
 * takes copies through WaitFor. Construction waits for that window to come to the foreground,
 * since input sent earlier would go elsewhere, and destruction ends the thread's message loop and
 * joins it.
 */
#include "tests/windows/desktop_test.h"

#include "engine/config/text.h"
#include "engine/core/engine_state.h"
#include "engine/platform/win32/wide_text.h"
#include "tests/input/input_fixture.h"
#include "tests/support/files.h"
#include "tests/windows/recording_window.h"
#include "tests/windows/wait_until.h"

namespace virelo::test {

std::vector<WindowFacts> DesktopClient::WindowsOfClass(const std::string& className) {
  const std::wstring name = Wide(FromUtf8(className));
  std::vector<WindowFacts> found;
  for (HWND window = FindWindowExW(nullptr, nullptr, name.c_str(), nullptr); window != nullptr;
       window = FindWindowExW(nullptr, window, name.c_str(), nullptr)) {
    RECT area{};
    GetWindowRect(window, &area);
    found.push_back({window, area.left, area.top, area.right - area.left, area.bottom - area.top,
                     IsWindowVisible(window) != 0});
  }
  return found;
}

uint8_t DesktopClient::KeycodeOf(uint32_t keysym) {
  // The low byte is the virtual key and the high byte the shift state, which is dropped: 'a' and
  // 'A' both give 0x41. A character without a key gives 0xFF.
  return static_cast<uint8_t>(VkKeyScanW(static_cast<wchar_t>(keysym)) & 0xFF);
}

void DesktopClient::MovePointer(int x, int y) { SetCursorPos(x, y); }

InputRecorder::InputRecorder() {
  thread_ = std::thread([this] { Run(); });
  WaitUntil([&] {
    std::lock_guard lock(mutex_);
    return ready_;
  });
  WaitUntil([&] { return window_ != nullptr && GetForegroundWindow() == window_; }, 5000);
}

InputRecorder::~InputRecorder() {
  // The window goes with its thread: destroying it first would wait, under Wine without a
  // window manager, for a withdrawal that never comes.
  PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
  // WM_QUIT makes GetMessageW return 0, which ends Run. The thread uses this object's members, so
  // it must be finished before they go.
  thread_.join();
}

void InputRecorder::Run() {
  // Windows delivers a window's messages to the thread that created it, so creation and the loop
  // must share this thread. Covering the primary screen lets it catch clicks anywhere there.
  HWND window = CreateTestWindow(L"VireloTestInputRecorder", Procedure, WS_POPUP,
                                 {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, this);
  if (window != nullptr) {
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(window);
  }
  {
    std::lock_guard lock(mutex_);
    window_ = window;
    threadId_ = GetCurrentThreadId();
    // Set even when creation failed, so the constructor's first wait still ends.
    ready_ = true;
  }
  if (window == nullptr) return;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

LRESULT CALLBACK InputRecorder::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<InputRecorder*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr) {
    const uint8_t key = static_cast<uint8_t>(wParam);
    // Buttons numbered as X numbers them: left 1, middle 2, right 3, back 8, forward 9.
    const uint8_t extra = HIWORD(wParam) == XBUTTON1 ? 8 : 9;
    switch (message) {
      case WM_KEYDOWN:
      // The SYSKEY messages come while Alt is held. Returning 0 keeps them from DefWindowProcW,
      // which could open the window menu.
      case WM_SYSKEYDOWN: self->Record(SeenInput::KeyPress, key); return 0;
      case WM_KEYUP:
      case WM_SYSKEYUP: self->Record(SeenInput::KeyRelease, key); return 0;
      case WM_LBUTTONDOWN: self->Record(SeenInput::ButtonPress, 1); return 0;
      case WM_LBUTTONUP: self->Record(SeenInput::ButtonRelease, 1); return 0;
      case WM_MBUTTONDOWN: self->Record(SeenInput::ButtonPress, 2); return 0;
      case WM_MBUTTONUP: self->Record(SeenInput::ButtonRelease, 2); return 0;
      case WM_RBUTTONDOWN: self->Record(SeenInput::ButtonPress, 3); return 0;
      case WM_RBUTTONUP: self->Record(SeenInput::ButtonRelease, 3); return 0;
      case WM_XBUTTONDOWN: self->Record(SeenInput::ButtonPress, extra); return TRUE;
      case WM_XBUTTONUP: self->Record(SeenInput::ButtonRelease, extra); return TRUE;
      case WM_DESTROY: PostQuitMessage(0); return 0;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void InputRecorder::Record(SeenInput::Kind kind, uint8_t detail) {
  // Position and time belong to the message this thread last retrieved, so Record must run inside
  // Procedure. The halves are signed: 0xFFF6 means -10, left of or above the primary monitor.
  const DWORD at = GetMessagePos();
  std::lock_guard lock(mutex_);
  received_.push_back({kind, detail, static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at)),
                       static_cast<uint32_t>(GetMessageTime())});
}

const std::vector<SeenInput>& InputRecorder::WaitFor(size_t count, int timeoutMs) {
  WaitUntil([&] {
    std::lock_guard lock(mutex_);
    // The caller gets a reference to this copy, which the recorder's thread never touches; the
    // next WaitFor overwrites it. After a timeout it holds fewer than count entries.
    seen_ = received_;
    return seen_.size() >= count;
  }, timeoutMs);
  return seen_;
}

bool InputRecorder::KeyIsDown(uint8_t virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

EngineTest::EngineTest() { Engine().configFolder = FromUtf8(folder_.path()); }

void EngineTest::WriteProgramFile(const std::string& name, const std::string& bytes) {
  WriteFile(ProgramFile(name), bytes);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) { return WaitUntil(done, timeoutMs); }

// The recorder is built directly in the caller's variable. It must not move, because its thread
// holds this.
InputRecorder InputTest::NewRecorder() { return InputRecorder(); }

}  // namespace virelo::test
