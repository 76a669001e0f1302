// virelo-engine: the overlay engine without the control panel, until SIGINT or SIGTERM, or until
// the display goes away. Exits 1 when the engine cannot start (it says why on standard error).
#include <glib-unix.h>
#include <glib.h>
#include <signal.h>

#include <cstdio>

#include "engine/core/control_api.h"
#include "engine/platform/x11/display_variable.h"

namespace {

gboolean Quit(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: %s\n", argv[0]);
    return 64;
  }
  if (!virelo::RequireDisplayVariable()) return 1;
  // A display that goes away in the middle of a write is then an error the engine reports and
  // ends on, not a signal that ends it unheard.
  signal(SIGPIPE, SIG_IGN);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_unix_signal_add(SIGINT, Quit, loop);
  g_unix_signal_add(SIGTERM, Quit, loop);
  if (!OverlayEngineStart()) {
    OverlayEngineStop();
    g_main_loop_unref(loop);
    return 1;
  }
  std::puts("virelo-engine running");
  std::fflush(stdout);
  g_main_loop_run(loop);
  OverlayEngineStop();
  g_main_loop_unref(loop);
  return 0;
}
