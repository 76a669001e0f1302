#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace virelo {

class ModelDownload;

// The voice page's card for a missing speech model: "Pobierz model języka polskiego" fetches it
// from voiceModelUrl in config.json (the official Polish small model when absent) and puts it where
// voiceModel names it, with the progress, "Anuluj" and what came of it. Shown while the model
// folder is missing, and after a download to tell how it went.
class ModelDownloadCard : public QWidget {
  Q_OBJECT

 public:
  explicit ModelDownloadCard(QWidget* parent = nullptr);

  // Looks again whether the model is there.
  void refresh();

 private:
  void startDownload();
  void showProgress(qint64 received, qint64 total);
  void showUnpacking();
  void showOutcome(bool installed, const QString& message);
  void showTransfer(bool shown);
  void showMessage(const QString& message, const char* role);

  ModelDownload* download_ = nullptr;
  QLabel* explanation_ = nullptr;
  QPushButton* downloadButton_ = nullptr;
  QProgressBar* progress_ = nullptr;
  // Bytes so far, of how many, and the share.
  QLabel* progressText_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QLabel* message_ = nullptr;
};

}  // namespace virelo
