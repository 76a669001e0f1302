#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace virelo {

// How a second start reaches the copy that runs: a local socket beside the single-copy lock, in
// the user's private runtime folder. The request is one line, "show" or "open PATH" (UTF-8), the
// answer "ok".
QString runningCopySocketPath(const QString& lockFolder);

// The running copy's side: each request calls comeForward with the wheels file to open (empty
// for none) once it has been answered, so that nothing the panel then shows holds the caller up.
class RunningCopyListener : public QObject {
 public:
  RunningCopyListener(const QString& socketPath, std::function<void(const QString& wheelsFile)> comeForward,
                      QObject* parent = nullptr);
  // Whether requests can come in at all.
  bool listening() const;

 private:
  void take();

  QLocalServer* server_;
  std::function<void(const QString&)> comeForward_;
};

// The second start's side: asks the running copy to come forward (and to open wheelsFile, when
// given). False when it did not answer within waitMs.
bool askRunningCopy(const QString& socketPath, const QString& wheelsFile, int waitMs);

}  // namespace virelo
