#include "panel/first_frame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace virelo {

namespace {

bool Exposed(QWidget* window) { return window->windowHandle() != nullptr && window->windowHandle()->isExposed(); }

}  // namespace

void waitForFirstFrame(QWidget* window, int deadlineMs) {
  QElapsedTimer waited;
  waited.start();
  // An exposed window paints and flushes at once, as the expose is handled.
  while (!Exposed(window) && waited.elapsed() < deadlineMs) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
    if (!Exposed(window)) QThread::msleep(1);
  }
}

}  // namespace virelo
