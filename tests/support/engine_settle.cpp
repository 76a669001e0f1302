#include "tests/support/engine_settle.h"

#include <glib.h>

#include "engine/platform/x11/x_context.h"

namespace virelo::test {

namespace {

// A round trip on each of the engine's connections, then everything they brought in is
// dispatched, with the messages that posted.
void DrainEngine() {
  for (xcb_connection_t* connection : {X().connection.get(), X().hold.connection.get()}) {
    if (connection != nullptr) WaitForServer(connection);
  }
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

}  // namespace

void SettleEngine(XTestClient& client) {
  client.Sync();
  if (!X().connection) return;
  DrainEngine();
  // What the engine did about those events, and what that did in turn.
  DrainEngine();
}

}  // namespace virelo::test
