#include "panel/first_frame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace virelo {

void waitForFirstFrame(QWidget* window, int deadlineMs) {
  QElapsedTimer waited;
  waited.start();
  // An exposed window paints and flushes at once, as the expose is handled.
  while (!(window->windowHandle() != nullptr && window->windowHandle()->isExposed()) &&
         waited.elapsed() < deadlineMs) {
    // A quit asked for now (a signal's notifier, say) would be lost before the loop runs.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    if (!window->windowHandle() || !window->windowHandle()->isExposed()) QThread::msleep(1);
  }
}

}  // namespace virelo
