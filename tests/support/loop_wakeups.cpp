/*
 * Runs the default context, blocking between dispatches, until a one-shot timer sets the flag.
 */
#include "tests/support/loop_wakeups.h"

#include <glib.h>

namespace virelo::test {

int CountLoopWakeups(int milliseconds) {
  bool over = false;
  g_timeout_add(
      static_cast<guint>(milliseconds),
      [](gpointer flag) {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &over);
  int wakeups = 0;
  while (!over) {
    g_main_context_iteration(nullptr, TRUE);
    ++wakeups;
  }
  // Leaves out the iteration that ended the loop: five iterations give 4.
  return wakeups - 1;
}

}  // namespace virelo::test
