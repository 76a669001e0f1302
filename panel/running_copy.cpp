#include "panel/running_copy.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace virelo {

namespace {

// A path is at most a few KiB; anything longer is no request of ours.
constexpr qint64 kMaxRequestBytes = 64 * 1024;
// A caller that connects and says nothing is let go after this long.
constexpr int kRequestWaitMs = 2000;

QByteArray request(const QString& wheelsFile) {
  // Encoded, so that no character of a file name can end the line.
  return wheelsFile.isEmpty() ? QByteArrayLiteral("show\n")
                              : "open " + wheelsFile.toUtf8().toPercentEncoding("/") + '\n';
}

}  // namespace

QString runningCopySocketPath(const QString& lockFolder) { return lockFolder + QStringLiteral("/VireloPanel"); }

RunningCopyListener::RunningCopyListener(const QString& socketPath, std::function<void(const QString&)> comeForward,
                                         QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)), comeForward_(std::move(comeForward)) {
  // The single-copy lock is held: a socket left there is one of a copy that is gone.
  QLocalServer::removeServer(socketPath);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  server_->listen(socketPath);
  connect(server_, &QLocalServer::newConnection, this, &RunningCopyListener::take);
}

bool RunningCopyListener::listening() const { return server_->isListening(); }

void RunningCopyListener::take() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kRequestWaitMs, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxRequestBytes) socket->abort();
        return;
      }
      const QByteArray line = socket->readLine(kMaxRequestBytes).chopped(1);
      QString wheelsFile;
      if (line.startsWith("open ")) {
        wheelsFile = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(5)));
      } else if (line != "show") {
        socket->abort();
        return;
      }
      socket->write("ok\n");
      socket->flush();
      socket->disconnectFromServer();
      // After this turn of the loop: the caller has its answer before any box of ours shows.
      QTimer::singleShot(0, this, [this, wheelsFile] { comeForward_(wheelsFile); });
    });
  }
}

bool askRunningCopy(const QString& socketPath, const QString& wheelsFile, int waitMs) {
  const QDeadlineTimer deadline(waitMs);
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) return false;
  socket.write(request(wheelsFile));
  if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) return false;
  QByteArray answer;
  while (!answer.contains('\n') && answer.size() < 16) {
    if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) return false;
    answer += socket.readAll();
  }
  return answer == "ok\n";
}

}  // namespace virelo
