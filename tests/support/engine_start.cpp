/*
 * Starts the engine and, unless that fails, delivers posted messages at each check of the flag
 * that ends the wait.
 */
#include "tests/support/engine_start.h"

#include "engine/core/control_api.h"
#include "engine/core/engine_state.h"
#include "tests/support/posted_messages.h"
#include "tests/support/wait_for.h"

namespace virelo::test {

bool StartEngine() {
  if (!OverlayEngineStart()) return false;
  return WaitFor([] {
    DeliverPostedMessages();
    return Engine().configurationTaken;
  });
}

}  // namespace virelo::test
