/*
 * Runs a callable on a detached thread with at least the requested stack. The heap-held body stays
 * with the unique_ptr until pthread_create has succeeded, so a failed start destroys it here.
 */
#include <limits.h>
#include <pthread.h>

#include <algorithm>

#include "engine/platform/detached_thread.h"
#include "engine/platform/thread_body.h"

namespace virelo {

namespace {

void* RunBody(void* argument) {
  RunThreadBody(argument);
  return nullptr;
}

}  // namespace

bool StartDetachedThread(std::function<void()> body, size_t stackBytes) {
  std::unique_ptr<ThreadBody> owned = MakeThreadBody(std::move(body));
  if (owned == nullptr) return false;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  // A size below PTHREAD_STACK_MIN would be refused, so a request of 0 becomes that minimum.
  pthread_attr_setstacksize(&attributes, std::max<size_t>(stackBytes, PTHREAD_STACK_MIN));
  pthread_t thread;
  const bool started = pthread_create(&thread, &attributes, RunBody, owned.get()) == 0;
  pthread_attr_destroy(&attributes);
  if (started) owned.release();
  return started;
}

}  // namespace virelo
