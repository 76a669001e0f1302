/*
 * Dispatches what waits in the calling thread's queue and returns once it is empty.
 */
#include <windows.h>

#include "tests/support/posted_messages.h"

namespace virelo::test {

void DeliverPostedMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

}  // namespace virelo::test
