#include <windows.h>

#include <memory>
#include <new>

#include "engine/platform/detached_thread.h"

namespace virelo {

namespace {

DWORD WINAPI RunBody(void* argument) {
  const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(argument));
  (*body)();
  return 0;
}

}  // namespace

bool StartDetachedThread(std::function<void()> body, size_t stackBytes) {
  std::unique_ptr<std::function<void()>> owned;
  try {
    owned = std::make_unique<std::function<void()>>(std::move(body));
  } catch (const std::bad_alloc&) {
    return false;
  }
  const HANDLE thread =
      CreateThread(nullptr, stackBytes, RunBody, owned.get(), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) return false;
  owned.release();
  CloseHandle(thread);
  return true;
}

}  // namespace virelo
