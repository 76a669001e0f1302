/*
 * Creates the engine's three windows and handles what arrives at them. Opening the display sets
 * the module handle and registers the window classes, which has to happen before any window is
 * created; CreateMainWindow therefore opens it itself. The handles live in the shared context,
 * where moving, showing, hiding and drawing look them up. The main window stays hidden and passes
 * posted messages, requests, the hotkey and raw input to their handlers, while the wheel window
 * reports left presses.
 */
#include "engine/platform/windows.h"

#include <windows.h>
#include <gdiplus.h>

#include "engine/platform/win32/win32_context.h"
#include "engine/wheel/wheel_geometry.h"

namespace virelo {

namespace {

constexpr wchar_t kMainClass[] = L"RadialOverlayMain";
constexpr wchar_t kWheelClass[] = L"RadialOverlayWheel";
constexpr wchar_t kGridClass[] = L"RadialOverlayGrid";
constexpr DWORD kMainStyle = 0x00CA0000;      // overlapped with caption, system menu, minimise box
constexpr DWORD kWheelExStyle = 0x08080088;   // topmost, tool window, layered, no-activate
// The added bit is WS_EX_TRANSPARENT, 0x20: 0x88 becomes 0xA8.
constexpr DWORD kOverlayExStyle = 0x080800A8; // the same, and mouse-transparent

LRESULT CALLBACK WheelWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // A click on the wheel leaves the focus with the program that has it, yet the press is still
    // delivered as WM_LBUTTONDOWN.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
      if (W().leftPressHandler != nullptr) W().leftPressHandler(EngineWindow::Wheel);
      return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

void RegisterClasses() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  WNDCLASSEXW main{sizeof main};
  main.lpfnWndProc = MainWindowProcedure;
  main.hInstance = W().instance;
  main.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  main.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  main.lpszClassName = kMainClass;
  RegisterClassExW(&main);
  WNDCLASSEXW wheel{sizeof wheel};
  wheel.lpfnWndProc = WheelWindowProcedure;
  wheel.hInstance = W().instance;
  wheel.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wheel.lpszClassName = kWheelClass;
  RegisterClassExW(&wheel);
  WNDCLASSEXW grid{sizeof grid};
  grid.lpfnWndProc = DefWindowProcW;
  grid.hInstance = W().instance;
  grid.lpszClassName = kGridClass;
  RegisterClassExW(&grid);
}

// WS_POPUP without WS_VISIBLE creates the window hidden, so it appears only through
// ShowEngineWindow.
HWND CreateOverlay(const wchar_t* className, DWORD extendedStyle, int width, int height) {
  return CreateWindowExW(extendedStyle, className, L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr, W().instance,
                         nullptr);
}

}  // namespace

bool OpenEngineDisplay() {
  Win32Context& w = W();
  // The module handle doubles as the mark that the display is already open, so repeated calls do
  // nothing more.
  if (w.instance != nullptr) return true;
  // Sizes are physical pixels, as the wheel's geometry is.
  SetProcessDPIAware();
  HMODULE module = nullptr;
  // Looks up the module that contains this function, which need not be the program's own
  // executable. The reference count is left alone, so there is nothing to release later.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&OpenEngineDisplay), &module);
  w.instance = module;
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&w.gdiplusToken, &input, nullptr);
  // The classes take their module from the context, so this must follow the assignment of
  // w.instance.
  RegisterClasses();
  return true;
}

// Must run on the thread that created the windows, as DestroyWindow works only there. Cleared
// handles make later calls to acquire, move, show or hide a window do nothing.
void CloseEngineDisplay() {
  Win32Context& w = W();
  for (HWND& window : w.windows) {
    if (window != nullptr) DestroyWindow(window);
    window = nullptr;
  }
  for (WindowPicture& picture : w.pictures) FreeWindowPicture(picture);
  w.timers.clear();
}

// The Windows desktop does not go away under a running program.
void OnEngineDisplayLost(void (*)()) {}

HWND CreateMainWindow() {
  Win32Context& w = W();
  // A reference to the context's slot, so the assignment below stores the handle. The window
  // procedure already runs during CreateWindowExW, while this slot is still null, and must rely on
  // its own window argument.
  HWND& main = w.windows[static_cast<int>(EngineWindow::Main)];
  if (main != nullptr) return main;
  OpenEngineDisplay();
  main = CreateWindowExW(0, kMainClass, L"Virelo", kMainStyle, CW_USEDEFAULT, CW_USEDEFAULT, 560, 570, nullptr,
                         nullptr, w.instance, nullptr);
  return main;
}

void CreateEngineWindows() {
  Win32Context& w = W();
  // An existing wheel window means that the set was created before; without a main window no
  // overlay is made.
  if (CreateMainWindow() == nullptr || w.windows[static_cast<int>(EngineWindow::Wheel)] != nullptr) return;
  w.windows[static_cast<int>(EngineWindow::Wheel)] =
      CreateOverlay(kWheelClass, kWheelExStyle, kWheelWidth, kWheelHeight);
  w.windows[static_cast<int>(EngineWindow::Overlay)] = CreateOverlay(kGridClass, kOverlayExStyle, 100, 100);
}

void MoveEngineWindow(EngineWindow window, int x, int y, int width, int height) {
  if (HWND handle = WindowHandle(window)) {
    SetWindowPos(handle, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void ShowEngineWindow(EngineWindow window) {
  HWND handle = WindowHandle(window);
  if (handle == nullptr || window == EngineWindow::Main) return;
  // Placing the window at HWND_TOPMOST again on each showing raises it above other topmost
  // windows, without moving, resizing or activating it.
  SetWindowPos(handle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void HideEngineWindow(EngineWindow window) {
  if (HWND handle = WindowHandle(window)) ShowWindow(handle, SW_HIDE);
}

void OnEngineWindowLeftPress(void (*handler)(EngineWindow window)) { W().leftPressHandler = handler; }

LRESULT CALLBACK MainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Win32Context& w = W();
  // Posted engine messages end here even when no handler is set, so neither the request channel
  // nor the system's default handling sees this range.
  if (message >= kFirstEngineMessage && message <= kLastEngineMessage) {
    if (w.messageHandler != nullptr) {
      w.messageHandler(message, static_cast<intptr_t>(wParam), static_cast<intptr_t>(lParam));
    }
    return 0;
  }
  LRESULT result = 0;
  if (HandleRequestMessage(message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_HOTKEY:
      if (wParam == kHotkeyId && w.hotkeyHandler != nullptr) w.hotkeyHandler();
      return 0;
    case WM_INPUT:
      HandleRawInput(lParam);
      // The system's default handling must still see WM_INPUT, because it does the cleanup for raw
      // input.
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_CLOSE: return 0;  // the message target lives as long as the engine
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

// A layered window changes its place and its picture in one call.
void BeginWindowChanges() {}
void EndWindowChanges() {}

}  // namespace virelo
