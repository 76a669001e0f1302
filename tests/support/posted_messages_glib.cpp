/*
 * Runs the default GLib context without blocking until nothing is ready.
 */
#include <glib.h>

#include "tests/support/posted_messages.h"

namespace virelo::test {

void DeliverPostedMessages() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

}  // namespace virelo::test
