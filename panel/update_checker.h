#pragma once

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "panel/appcast.h"

class QNetworkReply;

namespace virelo {

struct UpdateCheckResult {
  enum class Outcome {
    Off,      // no feed address: checking is switched off
    Newer,    // the feed names a newer version
    Current,  // nothing newer than what is installed
    Failed,   // the feed could not be read or understood
  };
  Outcome outcome = Outcome::Off;
  AppcastItem newest;  // the feed's newest release, for Newer and Current
  QString error;       // what went wrong, for Failed
};

// Reads the update feed in the background and tells the user about a newer version with a link
// to open; it never downloads or runs anything. Automatic checks happen at most once a day and
// speak up only when there is something newer; an interactive check always answers. A check
// fails when the feed is larger than 1 MB or has not arrived whole within 30 seconds.
class UpdateChecker : public QObject {
  Q_OBJECT

 public:
  explicit UpdateChecker(QObject* parent = nullptr);
  ~UpdateChecker() override;

  void setFeedAddress(const QString& address);
  // The company and application name the checker keeps its own state under, and the installed
  // version that feeds are compared against.
  void setAppDetails(const QString& company, const QString& application, const QString& version);
  void setAutomaticChecks(bool enabled);
  // Schedules the automatic checks, when they are on and there is a feed.
  void start();
  // Stops the schedule and drops a check under way, silently.
  void shutdown();
  // Checks now and answers in a box over parent, also when checking is off or fails.
  void checkWithUi(QWidget* parent);

 signals:
  void checkFinished(const virelo::UpdateCheckResult& result);

 private:
  void runAutomaticCheck();
  void beginCheck();
  void finishCheck(QNetworkReply* reply);
  // Ends the check under way as failed, for the reason given.
  void abandonCheck(const QString& reason);

  QNetworkAccessManager network_;
  QTimer schedule_;
  QPointer<QNetworkReply> reply_;
  QTimer deadline_;
  QString abandoned_;  // why the check under way was cut off, if it was
  bool answerInBox_ = false;
  QPointer<QWidget> boxParent_;
  QString feed_;
  QString company_;
  QString application_;
  QString version_;
  bool automatic_ = false;
};

// How long after now the next automatic check is due, when the last one began at lastCheck
// (invalid for never): at once after a day or more, never later than a day from now.
qint64 msUntilAutomaticCheck(const QDateTime& lastCheck, const QDateTime& now);

}  // namespace virelo
