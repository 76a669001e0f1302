#pragma once

#include <windows.h>

#include <cstdint>
#include <map>

#include "engine/platform/event_loop.h"
#include "engine/platform/focus.h"
#include "engine/platform/hotkey.h"
#include "engine/platform/pointer_hold.h"
#include "engine/platform/request_socket.h"
#include "engine/platform/windows.h"

namespace virelo {

// A 32-bit top-down DIB section that holds a window's picture between pushes.
struct WindowPicture {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  uint32_t* bits = nullptr;
  int width = 0;
  int height = 0;
};

// Everything the Windows backend keeps, on the GUI thread unless a field says otherwise.
struct Win32Context {
  HINSTANCE instance = nullptr;
  HWND windows[3] = {};  // by EngineWindow
  WindowPicture pictures[3];
  MessageHandler messageHandler = nullptr;
  void (*leftPressHandler)(EngineWindow window) = nullptr;
  HotkeyHandler hotkeyHandler = nullptr;
  bool hotkeyRegistered = false;
  std::map<UINT_PTR, TimerCallback> timers;
  std::map<UINT_PTR, TimerCallback> onceTimers;  // each stopped before it is called
  UINT_PTR lastTimer = 0;
  ULONG_PTR gdiplusToken = 0;
  RequestHandler requestHandler = nullptr;
};

Win32Context& W();
inline HWND WindowHandle(EngineWindow window) { return W().windows[static_cast<int>(window)]; }
// Window handles are 32-bit values on 64-bit Windows too, so they fit the doors' number.
inline HWND HandleOf(DesktopWindow window) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(window)); }
inline DesktopWindow NumberOf(HWND window) { return static_cast<DesktopWindow>(reinterpret_cast<uintptr_t>(window)); }

// The engine's posted messages travel as window messages of the main window in this range.
inline constexpr UINT kFirstEngineMessage = WM_APP;
inline constexpr UINT kLastEngineMessage = 0xBFFF;
inline constexpr int kHotkeyId = 1;
// WM_COPYDATA's kind for a wheels file handed over by another program.
inline constexpr ULONG_PTR kCopyDataWheelsFile = 1;

void FreeWindowPicture(WindowPicture& picture);

// The main window: the target of posted messages, timers, the hotkey and WM_COPYDATA.
HWND CreateMainWindow();
LRESULT CALLBACK MainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The part of the main window's messages that belongs to the request channel (WM_COPYDATA).
bool HandleRequestMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
// Physical mouse input while the pointer is held (WM_INPUT).
void HandleRawInput(LPARAM lParam);
// Whether a raw input packet is relative motion of a physical mouse, and by how much.
bool PhysicalMouseMotion(const RAWINPUT& input, int& dx, int& dy);

}  // namespace virelo
