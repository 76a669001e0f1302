/*
 * Shows whether the model is missing and drives its download. refresh() reads the configuration
 * and the disk to decide what is visible; startDownload() checks the address, switches to the
 * progress row and starts ModelDownload, whose three callbacks lead to showProgress(),
 * showUnpacking() and showOutcome(). The last one puts the progress row away, shows the message
 * and calls refresh() again. While a download runs refresh() does nothing, so the progress row
 * stays as it is.
 */
#include "panel/model_download_card.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include "panel/config_file.h"
#include "panel/config_folder.h"
#include "panel/model_download.h"
#include "panel/status_card.h"

namespace virelo {

namespace {

// What the engine takes when config.json names no model.
const QString kDefaultModel = QStringLiteral("vosk-model-small-pl-0.22");
// The official list of Vosk models has it here.
const QString kDefaultModelAddress = QStringLiteral("https://alphacephei.com/vosk/models/vosk-model-small-pl-0.22.zip");

QString translated(const char* text) { return QCoreApplication::translate("ModelDownloadCard", text); }

QString stringSetting(const QJsonObject& config, const char* key, const QString& fallback) {
  // toString() gives an empty string for a missing key and for a value that is not a string, so
  // both take the fallback, as an empty setting does.
  const QString value = config.value(QLatin1String(key)).toString();
  return value.isEmpty() ? fallback : value;
}

// Only a model named by a plain folder name is installed here: one given by a full path is the
// user's to place, and no name may lead out of the configuration folder.
bool isPlainName(const QString& name) {
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != u"." && name != u"..";
}

QString megabytes(qint64 bytes) {
  // Decimal megabytes with a Polish comma: 50,340,000 bytes give "50,3 MB".
  return QLocale(QLocale::Polish).toString(bytes / 1e6, 'f', 1) + QStringLiteral(" MB");
}

}  // namespace

ModelDownloadCard::ModelDownloadCard(QWidget* parent) : QWidget(parent) {
  download_ = new ModelDownload(
      {[this](qint64 received, qint64 total) { showProgress(received, total); }, [this] { showUnpacking(); },
       [this](bool installed, const QString& message) { showOutcome(installed, message); }},
      this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // Filled in by makeCardContent, so it must not be used before that call.
  QVBoxLayout* layout;
  QWidget* content = makeCardContent(layout, 6);
  layout->addWidget(makeRoleLabel(translated("Model języka polskiego"), "cardTitle"));
  explanation_ = makeRoleLabel(
      translated("Rozpoznawanie mowy potrzebuje modelu języka (ok. 50 MB). Można go pobrać tutaj albo rozpakować "
                 "ręcznie do folderu konfiguracji."),
      "cardTitle");
  explanation_->setWordWrap(true);
  layout->addWidget(explanation_);
  downloadButton_ = new QPushButton(translated("Pobierz model języka polskiego"));
  layout->addWidget(downloadButton_);
  auto* progressRow = new QHBoxLayout;
  progress_ = new QProgressBar;
  progressText_ = makeRoleLabel(QString(), "value");
  cancelButton_ = new QPushButton(translated("Anuluj"));
  progressRow->addWidget(progress_, 1);
  progressRow->addWidget(progressText_);
  progressRow->addWidget(cancelButton_);
  layout->addLayout(progressRow);
  message_ = makeRoleLabel(QString(), "cardTitle");
  message_->setWordWrap(true);
  layout->addWidget(message_);
  outer->addWidget(makeCard(content));
  showTransfer(false);
  // Hidden explicitly, so that showing the card does not bring up an empty message; refresh() also
  // relies on this state.
  message_->hide();

  // No download of this card can be running yet, so each staging folder found here is a leftover.
  ModelDownload::removeLeftovers(configFolder());
  connect(downloadButton_, &QPushButton::clicked, this, &ModelDownloadCard::startDownload);
  connect(cancelButton_, &QPushButton::clicked, this, [this] { download_->cancel(); });
  refresh();
}

void ModelDownloadCard::refresh() {
  if (download_->running()) return;
  const QString name = stringSetting(readConfigJson().object, "voiceModel", kDefaultModel);
  const QFileInfo model(configFolder() + QLatin1Char('/') + name);
  // A link counts as present even when its target is gone, matching the test in
  // ModelDownload::start(), which would refuse that name.
  const bool missing = isPlainName(name) && !model.exists() && !model.isSymLink();
  explanation_->setVisible(missing);
  downloadButton_->setVisible(missing);
  // isHidden() tells whether the message itself was hidden, while isVisible() would also be false
  // whenever the card or the page is not shown. With the model in place and a message to tell, the
  // card stays up without the button.
  setVisible(missing || !message_->isHidden());
}

void ModelDownloadCard::startDownload() {
  // Read again at each press, so a change made to config.json since the last refresh counts.
  const QJsonObject config = readConfigJson().object;
  const QString name = stringSetting(config, "voiceModel", kDefaultModel);
  const QString address = stringSetting(config, "voiceModelUrl", kDefaultModelAddress);
  // Strict parsing rejects a malformed address instead of repairing it. QUrl gives the scheme in
  // lower case, so "HTTPS" passes the comparison too.
  const QUrl url(address, QUrl::StrictMode);
  const QString scheme = url.scheme();
  if (!url.isValid() || (scheme != u"https" && scheme != u"http" && scheme != u"file")) {
    showMessage(translated("Adres modelu (voiceModelUrl w config.json) nie jest poprawnym adresem: %1").arg(address),
                "warning");
    return;
  }
  // The setting may have changed since the button was shown; refresh() then hides it.
  if (!isPlainName(name)) return refresh();
  message_->hide();
  downloadButton_->hide();
  // The progress row must be shown before start(), which can call finished before it returns, for
  // instance when the folder already exists. In the opposite order the row would reappear after
  // showOutcome() had put it away.
  showTransfer(true);
  download_->start(url, configFolder(), name);
}

void ModelDownloadCard::showProgress(qint64 received, qint64 total) {
  if (total > 0) {
    // Multiplied in 64 bits: 200,000,000 bytes times 100 is too large for a 32-bit int. 12,500,000
    // of 50,000,000 gives 25.
    const int percent = static_cast<int>(received * 100 / total);
    progress_->setRange(0, 100);
    progress_->setValue(percent);
    progressText_->setText(translated("%1 z %2 (%3%)").arg(megabytes(received), megabytes(total)).arg(percent));
  } else {
    // Without a length from the server the bar only says that bytes come.
    progress_->setRange(0, 0);
    progressText_->setText(megabytes(received));
  }
}

void ModelDownloadCard::showUnpacking() {
  // An empty range makes the bar show activity without a share, since unpacking reports no
  // progress.
  progress_->setRange(0, 0);
  progressText_->setText(translated("Rozpakowywanie modelu…"));
}

void ModelDownloadCard::showOutcome(bool installed, const QString& message) {
  showTransfer(false);
  // The message has to be shown before refresh(), which would otherwise hide the card once the
  // model is there. After a failure refresh() brings the button back for another try.
  showMessage(message, installed ? "ok" : "warning");
  refresh();
}

void ModelDownloadCard::showTransfer(bool shown) {
  progress_->setVisible(shown);
  progressText_->setVisible(shown);
  cancelButton_->setVisible(shown);
}

void ModelDownloadCard::showMessage(const QString& message, const char* role) {
  message_->setText(message);
  message_->setProperty("role", QString::fromLatin1(role));
  // A style sheet does not look at a changed property by itself; polishing again applies the look
  // of the new role.
  message_->style()->unpolish(message_);
  message_->style()->polish(message_);
  message_->show();
  setVisible(true);
}

}  // namespace virelo
