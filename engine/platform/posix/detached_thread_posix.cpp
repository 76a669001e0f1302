#include <limits.h>
#include <pthread.h>

#include <algorithm>
#include <memory>
#include <new>

#include "engine/platform/detached_thread.h"

namespace virelo {

namespace {

void* RunBody(void* argument) {
  const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(argument));
  (*body)();
  return nullptr;
}

}  // namespace

bool StartDetachedThread(std::function<void()> body, size_t stackBytes) {
  std::unique_ptr<std::function<void()>> owned;
  try {
    owned = std::make_unique<std::function<void()>>(std::move(body));
  } catch (const std::bad_alloc&) {
    return false;
  }
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attributes, std::max<size_t>(stackBytes, PTHREAD_STACK_MIN));
  pthread_t thread;
  const bool started = pthread_create(&thread, &attributes, RunBody, owned.get()) == 0;
  pthread_attr_destroy(&attributes);
  if (started) owned.release();
  return started;
}

}  // namespace virelo
