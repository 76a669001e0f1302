/*
 * Runs a function on a new thread that is not joined, passing the heap-held body to it.
 */
#include <windows.h>

#include "engine/platform/detached_thread.h"
#include "engine/platform/thread_body.h"

namespace virelo {

namespace {

DWORD WINAPI RunBody(void* argument) {
  RunThreadBody(argument);
  return 0;
}

}  // namespace

bool StartDetachedThread(std::function<void()> body, size_t stackBytes) {
  std::unique_ptr<ThreadBody> owned = MakeThreadBody(std::move(body));
  if (owned == nullptr) return false;
  const HANDLE thread =
      CreateThread(nullptr, stackBytes, RunBody, owned.get(), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) return false;
  // The thread frees the body from here on; after a failed start, owned still does.
  owned.release();
  CloseHandle(thread);
  return true;
}

}  // namespace virelo
