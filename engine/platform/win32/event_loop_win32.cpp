#include "engine/platform/event_loop.h"

#include <map>

#include "engine/platform/win32/win32_context.h"

namespace virelo {

namespace {

// The period of each running or paused timer, to set it again on resuming.
std::map<UINT_PTR, UINT>& Periods() {
  static std::map<UINT_PTR, UINT> periods;
  return periods;
}

void CALLBACK DeliverTimer(HWND, UINT, UINT_PTR id, DWORD) {
  const auto found = W().timers.find(id);
  if (found != W().timers.end()) found->second();
}

void CALLBACK DeliverOnce(HWND window, UINT, UINT_PTR id, DWORD) {
  KillTimer(window, id);
  const auto found = W().onceTimers.find(id);
  if (found == W().onceTimers.end()) return;
  const TimerCallback callback = found->second;
  W().onceTimers.erase(found);
  callback();
}

}  // namespace

Win32Context& W() {
  // Reached by detached threads (PostToMain); never destroyed.
  static auto* context = new Win32Context;
  return *context;
}

bool AttachEventLoop(MessageHandler handler) {
  W().messageHandler = handler;
  return CreateMainWindow() != nullptr;
}

bool PostToMain(uint32_t message, intptr_t wParam, intptr_t lParam) {
  const HWND main = WindowHandle(EngineWindow::Main);
  if (main == nullptr || message < kFirstEngineMessage || message > kLastEngineMessage) return false;
  // The queue keeps posting order; the receiver owns a heap object in lParam.
  return PostMessageW(main, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam)) != 0;
}

unsigned StartTimer(int periodMs, TimerCallback callback) {
  const HWND main = WindowHandle(EngineWindow::Main);
  if (main == nullptr || periodMs <= 0) return 0;
  const UINT_PTR id = ++W().lastTimer;
  if (SetTimer(main, id, static_cast<UINT>(periodMs), DeliverTimer) == 0) return 0;
  W().timers[id] = callback;
  Periods()[id] = static_cast<UINT>(periodMs);
  return static_cast<unsigned>(id);
}

unsigned RunOnceAfter(int delayMs, TimerCallback callback) {
  const HWND main = WindowHandle(EngineWindow::Main);
  if (main == nullptr) return 0;
  const UINT_PTR id = ++W().lastTimer;
  if (SetTimer(main, id, static_cast<UINT>(delayMs > 0 ? delayMs : 0), DeliverOnce) == 0) return 0;
  W().onceTimers[id] = callback;
  return static_cast<unsigned>(id);
}

void StopTimer(unsigned timer) {
  if (timer == 0) return;
  KillTimer(WindowHandle(EngineWindow::Main), timer);
  W().timers.erase(timer);
  W().onceTimers.erase(timer);
  Periods().erase(timer);
}

// SetTimer keeps no schedule of its own: a resumed timer ticks a period after resuming.
void PauseTimer(unsigned timer) {
  if (Periods().contains(timer)) KillTimer(WindowHandle(EngineWindow::Main), timer);
}

void ResumeTimer(unsigned timer) {
  const auto found = Periods().find(timer);
  if (found != Periods().end()) SetTimer(WindowHandle(EngineWindow::Main), timer, found->second, DeliverTimer);
}

}  // namespace virelo
