// virelo-engine.exe: the overlay engine without the control panel, with its own message loop,
// until Ctrl+C, the console closing or WM_QUIT. One engine per user session: a second start is
// refused. Exits 1 when the engine cannot start.
#include <windows.h>

#include <cstdio>

#include "engine/core/control_api.h"

namespace {

DWORD loopThread = 0;

BOOL WINAPI Quit(DWORD) {
  PostThreadMessageW(loopThread, WM_QUIT, 0, 0);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: %s\n", argv[0]);
    return 64;
  }
  const HANDLE running = CreateMutexW(nullptr, TRUE, L"Local\\VireloEngineRunning");
  if (running == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) {
    std::fputs("Virelo: the engine is running already\n", stderr);
    return 1;
  }
  loopThread = GetCurrentThreadId();
  SetConsoleCtrlHandler(Quit, TRUE);
  if (!OverlayEngineStart()) {
    OverlayEngineStop();
    return 1;
  }
  std::puts("virelo-engine running");
  std::fflush(stdout);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  OverlayEngineStop();
  ReleaseMutex(running);
  CloseHandle(running);
  return 0;
}
