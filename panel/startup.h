#pragma once

class QApplication;

namespace virelo {

// The whole life of the panel in app, from the single-copy guard to stopping the engine; the
// exit code of the event loop, 0 when another copy of the program runs, 1 when no lock can tell.
int runPanel(QApplication& app);

}  // namespace virelo
