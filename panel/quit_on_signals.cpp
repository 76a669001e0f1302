#include "panel/quit_on_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cerrno>

namespace virelo {

namespace {

std::atomic<int> signalPipe{-1};

void WriteSignal(int) {
  const int saved = errno;
  const char byte = 1;
  (void)!write(signalPipe.load(), &byte, 1);
  errno = saved;
}

}  // namespace

QuitOnSignals::QuitOnSignals() {
  if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  signalPipe.store(fds_[1]);
  notifier_ = new QSocketNotifier(fds_[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    while (read(fds_[0], bytes, sizeof bytes) > 0) {
    }
    // Before the event loop runs (the window's first frame is being waited for) a quit would be
    // lost; it is then asked for once the loop runs.
    if (QThread::currentThread()->loopLevel() == 0) {
      QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
      return;
    }
    QCoreApplication::quit();
  });
  struct sigaction action {};
  action.sa_handler = WriteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, &previousTerm_);
  sigaction(SIGINT, &action, &previousInt_);
}

QuitOnSignals::~QuitOnSignals() {
  if (fds_[0] < 0) return;
  sigaction(SIGTERM, &previousTerm_, nullptr);
  sigaction(SIGINT, &previousInt_, nullptr);
  signalPipe.store(-1);
  close(fds_[0]);
  close(fds_[1]);
}

}  // namespace virelo
