#pragma once

namespace virelo {

// The engine attaches its hotkey, windows and timers to GLib's main context, which Qt runs only
// through its GLib event dispatcher (not with QT_NO_GLIB=1). Without it this says so on standard
// error and in a warning box and returns false; the panel then does not start.
bool checkGlibEventLoop();

}  // namespace virelo
