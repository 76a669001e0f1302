#include "panel/update_checker.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>
#include <chrono>

#include "panel/update_notice.h"
#include "panel/user_settings.h"

namespace virelo {

namespace {

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
// A whole check, however slowly the server sends.
constexpr int kCheckDeadlineMs = 30000;
// Feeds are a few kilobytes; what is larger is not read on.
constexpr qint64 kMaxFeedBytes = 1024 * 1024;
const QString kLastCheckKey = QStringLiteral("updates/lastCheck");

QString describeFailure(const QNetworkReply& reply) {
  const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status >= 400) {
    return QCoreApplication::translate("UpdateChecker", "Serwer aktualizacji odpowiedział kodem HTTP %1.")
        .arg(status);
  }
  return QCoreApplication::translate("UpdateChecker", "Nie udało się pobrać kanału aktualizacji (%1).")
      .arg(reply.errorString());
}

}  // namespace

qint64 msUntilAutomaticCheck(const QDateTime& lastCheck, const QDateTime& now) {
  if (!lastCheck.isValid()) return 0;
  return std::clamp(kDayMs - lastCheck.msecsTo(now), qint64{0}, kDayMs);
}

UpdateChecker::UpdateChecker(QObject* parent) : QObject(parent) {
  schedule_.setSingleShot(true);
  connect(&schedule_, &QTimer::timeout, this, &UpdateChecker::runAutomaticCheck);
  deadline_.setSingleShot(true);
  connect(&deadline_, &QTimer::timeout, this, [this] {
    abandonCheck(QCoreApplication::translate("UpdateChecker", "Serwer aktualizacji nie odpowiedział na czas."));
  });
}

UpdateChecker::~UpdateChecker() { shutdown(); }

void UpdateChecker::setFeedAddress(const QString& address) { feed_ = address.trimmed(); }

void UpdateChecker::setAppDetails(const QString& company, const QString& application,
                                  const QString& version) {
  company_ = company;
  application_ = application;
  version_ = version;
}

void UpdateChecker::setAutomaticChecks(bool enabled) { automatic_ = enabled; }

void UpdateChecker::start() {
  if (!automatic_ || feed_.isEmpty()) return;
  const QDateTime lastCheck = readUserSetting(company_, application_, kLastCheckKey).toDateTime();
  schedule_.start(std::chrono::milliseconds(msUntilAutomaticCheck(lastCheck, QDateTime::currentDateTimeUtc())));
}

void UpdateChecker::shutdown() {
  schedule_.stop();
  deadline_.stop();
  automatic_ = false;
  answerInBox_ = false;
  if (reply_) {
    reply_->disconnect(this);
    reply_->abort();
    reply_->deleteLater();
  }
}

void UpdateChecker::checkWithUi(QWidget* parent) {
  if (feed_.isEmpty()) {
    showUpdateNotice(parent, UpdateCheckResult{}, version_);
    emit checkFinished(UpdateCheckResult{});
    return;
  }
  answerInBox_ = true;
  boxParent_ = parent;
  if (!reply_) beginCheck();
}

void UpdateChecker::runAutomaticCheck() {
  writeUserSetting(company_, application_, kLastCheckKey, QDateTime::currentDateTimeUtc());
  if (!reply_) beginCheck();
  schedule_.start(std::chrono::milliseconds(kDayMs));
}

void UpdateChecker::beginCheck() {
  QNetworkRequest request{QUrl(feed_)};
  request.setHeader(QNetworkRequest::UserAgentHeader, application_ + QLatin1Char('/') + version_);
  QNetworkReply* reply = network_.get(request);
  reply_ = reply;
  abandoned_.clear();
  deadline_.start(kCheckDeadlineMs);
  // Room for more than a feed may hold, so that a larger one shows as such, and no more: past it
  // the network is not read on, and a feed that does not end waits at the server.
  reply->setReadBufferSize(2 * kMaxFeedBytes);
  connect(reply, &QNetworkReply::finished, this, [this, reply] { finishCheck(reply); });
  // Told by the announced length where there is one, and by what has come so far.
  const auto refuseLargeFeed = [this](qint64 size) {
    if (size <= kMaxFeedBytes) return;
    abandonCheck(QCoreApplication::translate("UpdateChecker", "Kanał aktualizacji jest za duży (ponad 1 MB)."));
  };
  connect(reply, &QNetworkReply::metaDataChanged, this, [reply, refuseLargeFeed] {
    refuseLargeFeed(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
  });
  // The feed stays unread until it is whole, so all that came so far waits in the reply.
  connect(reply, &QNetworkReply::readyRead, this,
          [reply, refuseLargeFeed] { refuseLargeFeed(reply->bytesAvailable()); });
}

void UpdateChecker::abandonCheck(const QString& reason) {
  if (!reply_ || !abandoned_.isEmpty()) return;
  abandoned_ = reason;
  // Ends the reply at once; its finished signal ends the check.
  reply_->abort();
}

void UpdateChecker::finishCheck(QNetworkReply* reply) {
  reply->deleteLater();
  reply_ = nullptr;
  deadline_.stop();
  UpdateCheckResult result;
  if (!abandoned_.isEmpty()) {
    result.outcome = UpdateCheckResult::Outcome::Failed;
    result.error = abandoned_;
  } else if (reply->error() != QNetworkReply::NoError) {
    result.outcome = UpdateCheckResult::Outcome::Failed;
    result.error = describeFailure(*reply);
  } else if (!readAppcast(reply->readAll(), result.newest, &result.error)) {
    result.outcome = UpdateCheckResult::Outcome::Failed;
  } else {
    result.outcome = isNewerVersion(result.newest.version.toString(), version_)
                         ? UpdateCheckResult::Outcome::Newer
                         : UpdateCheckResult::Outcome::Current;
  }
  if (answerInBox_) {
    answerInBox_ = false;
    showUpdateNotice(boxParent_, result, version_);
  } else if (result.outcome == UpdateCheckResult::Outcome::Newer) {
    showUpdateNotice(nullptr, result, version_);
  }
  emit checkFinished(result);
}

}  // namespace virelo
