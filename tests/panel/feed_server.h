#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace virelo::test {

// A web server on 127.0.0.1 that answers every request with one document.
class FeedServer : public QObject {
 public:
  FeedServer();

  QString address() const;
  void answer(int status, const QByteArray& body);
  // Requests wait unanswered until release().
  void hold() { holding_ = true; }
  void release();
  // Stops listening, so that the address refuses connections.
  void close() { server_.close(); }

  int requests() const { return requests_; }
  int openConnections() const;

 private:
  void serve(QTcpSocket* socket);
  void reply(QTcpSocket* socket);

  QTcpServer server_;
  int status_ = 200;
  QByteArray body_;
  bool holding_ = false;
  int requests_ = 0;
  QList<QPointer<QTcpSocket>> connections_;
  QList<QPointer<QTcpSocket>> waiting_;
};

}  // namespace virelo::test
