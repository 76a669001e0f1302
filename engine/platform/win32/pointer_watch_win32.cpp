/*
 * Calls one callback on mouse motion through a low-level hook that is installed at the first watch
 * and removed at the stop.
 */
#include "engine/platform/pointer_watch.h"

#include "engine/platform/win32/win32_context.h"

namespace virelo {

namespace {

struct PointerWatch {
  void (*moved)() = nullptr;
  HHOOK hook = nullptr;
};

PointerWatch& Watch() {
  static PointerWatch watch;
  return watch;
}

// Runs on the GUI thread, which installed it; every motion, injected or not, passes on.
LRESULT CALLBACK NoteMotion(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && wParam == WM_MOUSEMOVE && Watch().moved != nullptr) Watch().moved();
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

void WatchPointerMotion(void (*moved)()) {
  PointerWatch& watch = Watch();
  // Null changes nothing; ending a watch takes StopWatchingPointerMotion.
  if (moved == nullptr) return;
  watch.moved = moved;
  // A repeated call only swaps the callback, and one whose hook failed to install tries again.
  if (watch.hook == nullptr) watch.hook = SetWindowsHookExW(WH_MOUSE_LL, NoteMotion, W().instance, 0);
}

void StopWatchingPointerMotion() {
  PointerWatch& watch = Watch();
  watch.moved = nullptr;
  if (watch.hook != nullptr) UnhookWindowsHookEx(watch.hook);
  watch.hook = nullptr;
}

}  // namespace virelo
