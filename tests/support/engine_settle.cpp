#include "tests/support/engine_settle.h"

#include <glib.h>

#include "engine/platform/x11/x_context.h"

namespace virelo::test {

namespace {

// A round trip on the engine's connection, then everything it brought in is dispatched.
void DrainEngine(xcb_connection_t* engine) {
  WaitForServer(engine);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

}  // namespace

void SettleEngine(XTestClient& client) {
  client.Sync();
  xcb_connection_t* engine = X().connection.get();
  if (engine == nullptr) return;
  DrainEngine(engine);
  // What the engine did about those events, and what that did in turn.
  DrainEngine(engine);
}

}  // namespace virelo::test
