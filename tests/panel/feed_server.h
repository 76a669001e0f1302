#pragma once

#include <QByteArray>
#include <chrono>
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
  // Answers with body but announces announcedLength bytes: a transfer cut short.
  void answerCut(const QByteArray& body, qint64 announcedLength);
  // Answers with a document of size bytes, head and then spaces, made as it is sent; with its
  // length announced or sent until the connection closes.
  void answerStreaming(const QByteArray& head, qint64 size, bool announceLength);
  // Answers with body, one byte every interval.
  void answerSlowly(const QByteArray& body, std::chrono::milliseconds interval);
  // Requests wait unanswered until release().
  void hold() { holding_ = true; }
  void release();
  // Stops listening, so that the address refuses connections.
  void close() { server_.close(); }

  int requests() const { return requests_; }
  // Bytes of answer bodies written to the network so far.
  qint64 bodyBytesSent() const { return bodyBytesSent_; }
  int openConnections() const;

 private:
  void serve(QTcpSocket* socket);
  void reply(QTcpSocket* socket);
  void stream(QTcpSocket* socket);
  void trickle(QTcpSocket* socket);

  enum class Mode { Whole, Streaming, Slowly };
  QTcpServer server_;
  Mode mode_ = Mode::Whole;
  int status_ = 200;
  QByteArray body_;
  qint64 size_ = 0;
  bool announceLength_ = true;
  qint64 announcedLength_ = -1;
  std::chrono::milliseconds interval_{0};
  qint64 bodyBytesSent_ = 0;
  bool holding_ = false;
  int requests_ = 0;
  QList<QPointer<QTcpSocket>> connections_;
  QList<QPointer<QTcpSocket>> waiting_;
};

}  // namespace virelo::test
