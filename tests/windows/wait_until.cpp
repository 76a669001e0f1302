#include "tests/windows/wait_until.h"

#include <windows.h>

namespace virelo::test {

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
  while (!condition()) {
    if (GetTickCount64() > end) return false;
    // The thread's own windows keep receiving their messages meanwhile.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(20);
  }
  return true;
}

}  // namespace virelo::test
