#pragma once

class QWidget;

namespace virelo {

// Returns once the shown window has been exposed and so painted its first frame, or after
// deadlineMs. Only the window system's events are handled meanwhile: no timer, no socket notifier
// and no input.
void waitForFirstFrame(QWidget* window, int deadlineMs);

}  // namespace virelo
