#pragma once

class QWidget;

namespace virelo {

// Returns once the shown window has been exposed and so painted its first frame, or after
// deadlineMs. Neither timers nor input are handled meanwhile.
void waitForFirstFrame(QWidget* window, int deadlineMs);

}  // namespace virelo
