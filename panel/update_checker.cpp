#include "panel/update_checker.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <algorithm>
#include <chrono>

#include "panel/update_notice.h"

namespace virelo {

namespace {

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
constexpr int kTransferTimeoutMs = 30000;
const QString kLastCheckKey = QStringLiteral("updates/lastCheck");

QString describeFailure(const QNetworkReply& reply) {
  const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status >= 400) {
    return QCoreApplication::translate("UpdateChecker", "Serwer aktualizacji odpowiedział kodem HTTP %1.")
        .arg(status);
  }
  if (reply.error() == QNetworkReply::OperationCanceledError) {
    return QCoreApplication::translate("UpdateChecker", "Serwer aktualizacji nie odpowiedział na czas.");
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
  const QDateTime lastCheck = QSettings(company_, application_).value(kLastCheckKey).toDateTime();
  schedule_.start(std::chrono::milliseconds(msUntilAutomaticCheck(lastCheck, QDateTime::currentDateTimeUtc())));
}

void UpdateChecker::shutdown() {
  schedule_.stop();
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
  QSettings(company_, application_).setValue(kLastCheckKey, QDateTime::currentDateTimeUtc());
  if (!reply_) beginCheck();
  schedule_.start(std::chrono::milliseconds(kDayMs));
}

void UpdateChecker::beginCheck() {
  QNetworkRequest request{QUrl(feed_)};
  request.setTransferTimeout(kTransferTimeoutMs);
  request.setHeader(QNetworkRequest::UserAgentHeader, application_ + QLatin1Char('/') + version_);
  QNetworkReply* reply = network_.get(request);
  reply_ = reply;
  connect(reply, &QNetworkReply::finished, this, [this, reply] { finishCheck(reply); });
}

void UpdateChecker::finishCheck(QNetworkReply* reply) {
  reply->deleteLater();
  reply_ = nullptr;
  UpdateCheckResult result;
  if (reply->error() != QNetworkReply::NoError) {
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
