#pragma once

#include <signal.h>

#include <QObject>

class QSocketNotifier;

namespace virelo {

// While it lives, SIGTERM (a session logout) and SIGINT leave the application's event loop, so
// that start-up goes on to stop the engine as after the tray's "Zakończ". The signal handler only
// writes to a pipe; the loop reads it.
class QuitOnSignals : public QObject {
 public:
  QuitOnSignals();
  ~QuitOnSignals() override;
  QuitOnSignals(const QuitOnSignals&) = delete;
  QuitOnSignals& operator=(const QuitOnSignals&) = delete;

 private:
  int fds_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;
  struct sigaction previousTerm_ {};
  struct sigaction previousInt_ {};
};

}  // namespace virelo
