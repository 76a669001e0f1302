/*
 * Serves one configurable document over real sockets, so that a client meets whole, cut,
 * endless-looking or slow transfers. The answer methods only set the state; a connection goes
 * through serve(), which gathers the request, and reply(), which reads that state when it answers.
 * A request held back therefore gets the answer set by the time of release().
 */
#include "tests/panel/feed_server.h"

#include <QTimer>
#include <algorithm>
#include <memory>
#include <stdexcept>

namespace virelo::test {

FeedServer::FeedServer() {
  if (!server_.listen(QHostAddress::LocalHost)) throw std::runtime_error("cannot listen on 127.0.0.1");
  // One signal may stand for several connections, hence the loop.
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
  });
}

QString FeedServer::address() const {
  return QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(server_.serverPort());
}

void FeedServer::answer(int status, const QByteArray& body) {
  mode_ = Mode::Whole;
  status_ = status;
  body_ = body;
  announcedLength_ = -1;
}

void FeedServer::answerCut(const QByteArray& body, qint64 announcedLength) {
  // Must come first, as answer() resets announcedLength_ to -1, which means the real body size.
  answer(200, body);
  announcedLength_ = announcedLength;
}

void FeedServer::answerStreaming(const QByteArray& head, qint64 size, bool announceLength) {
  mode_ = Mode::Streaming;
  announcedLength_ = -1;
  status_ = 200;
  body_ = head;
  size_ = size;
  announceLength_ = announceLength;
}

void FeedServer::answerSlowly(const QByteArray& body, std::chrono::milliseconds interval) {
  mode_ = Mode::Slowly;
  announcedLength_ = -1;
  status_ = 200;
  body_ = body;
  interval_ = interval;
}

void FeedServer::release() {
  holding_ = false;
  // The list is emptied before replying, and a socket deleted while it waited has become null.
  for (const QPointer<QTcpSocket>& socket : std::exchange(waiting_, {})) {
    if (socket) reply(socket);
  }
}

int FeedServer::openConnections() const {
  int open = 0;
  for (const QPointer<QTcpSocket>& socket : connections_) {
    if (socket && socket->state() == QAbstractSocket::ConnectedState) ++open;
  }
  return open;
}

void FeedServer::serve(QTcpSocket* socket) {
  socket->setParent(this);
  connections_.append(socket);
  connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
    // A connection gets one answer; data after the first complete request is ignored.
    if (socket->property("request").toBool()) return;
    // A request may arrive in pieces, so they are joined until the blank line that ends the head.
    socket->setProperty("head", socket->property("head").toByteArray() + socket->readAll());
    if (!socket->property("head").toByteArray().contains("\r\n\r\n")) return;
    socket->setProperty("request", true);
    ++requests_;
    if (holding_) {
      waiting_.append(socket);
    } else {
      reply(socket);
    }
  });
}

void FeedServer::reply(QTcpSocket* socket) {
  // With a body of 100 bytes and 500 announced, the client is left 400 short when the connection
  // closes.
  const qint64 length = mode_ == Mode::Streaming ? size_ : announcedLength_ >= 0 ? announcedLength_ : body_.size();
  QByteArray head = "HTTP/1.1 " + QByteArray::number(status_) + " Answer\r\nContent-Type: application/rss+xml\r\n";
  if (mode_ != Mode::Streaming || announceLength_) head += "Content-Length: " + QByteArray::number(length) + "\r\n";
  socket->write(head + "Connection: close\r\n\r\n");
  switch (mode_) {
    case Mode::Whole:
      socket->write(body_);
      bodyBytesSent_ += body_.size();
      socket->disconnectFromHost();
      break;
    case Mode::Streaming: stream(socket); break;
    case Mode::Slowly: trickle(socket); break;
  }
}

void FeedServer::stream(QTcpSocket* socket) {
  // The lambda is copied into the connection below, so the count is shared; otherwise the copy
  // would start again at 0.
  const auto more = [this, socket, sent = std::make_shared<qint64>(0)] {
    constexpr qint64 kChunk = 64 * 1024;
    // Only a little waits in the socket at any time, so the document never exists whole.
    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * kChunk &&
           *sent < size_) {
      const qint64 n = std::min(kChunk, size_ - *sent);
      // Past the end of body_ mid() gives nothing. With a 100-byte head the first chunk is the
      // head and 65436 spaces, later ones only spaces.
      QByteArray chunk = body_.mid(*sent, n);
      chunk += QByteArray(n - chunk.size(), ' ');
      socket->write(chunk);
      *sent += n;
      bodyBytesSent_ += n;
    }
    if (*sent >= size_) socket->disconnectFromHost();
  };
  // Each time the socket has passed bytes on, the next chunks are topped up.
  connect(socket, &QTcpSocket::bytesWritten, socket, more);
  more();
}

void FeedServer::trickle(QTcpSocket* socket) {
  auto* timer = new QTimer(socket);
  connect(timer, &QTimer::timeout, socket, [this, socket, timer, next = qsizetype{0}]() mutable {
    if (next >= body_.size() || socket->state() != QAbstractSocket::ConnectedState) {
      // Reached one interval after the last byte, or once the client has gone.
      timer->stop();
      socket->disconnectFromHost();
      return;
    }
    socket->write(body_.mid(next++, 1));
    ++bodyBytesSent_;
  });
  timer->start(interval_);
}

}  // namespace virelo::test
