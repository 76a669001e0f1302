#include "tests/panel/feed_server.h"

#include <stdexcept>

namespace virelo::test {

FeedServer::FeedServer() {
  if (!server_.listen(QHostAddress::LocalHost)) throw std::runtime_error("cannot listen on 127.0.0.1");
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
  });
}

QString FeedServer::address() const {
  return QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(server_.serverPort());
}

void FeedServer::answer(int status, const QByteArray& body) {
  status_ = status;
  body_ = body;
}

void FeedServer::release() {
  holding_ = false;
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
    if (socket->property("request").toBool()) return;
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
  socket->write(
      "HTTP/1.1 " + QByteArray::number(status_) + " Answer\r\nContent-Type: application/rss+xml\r\n" +
      "Content-Length: " + QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_);
  socket->disconnectFromHost();
}

}  // namespace virelo::test
