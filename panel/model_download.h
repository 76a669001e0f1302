#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QNetworkReply>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace virelo {

struct InstallResult;

// Brings a speech model's archive from an address into a temporary folder inside the
// configuration folder, unpacks it there off the GUI thread and moves the model into place under
// its name in one step. When anything fails, or the user cancels, nothing of it stays behind, and
// no other file is ever touched.
class ModelDownload : public QObject {
 public:
  // The small Polish model is about 50 MB; neither the archive nor what it unpacks to may pass this.
  static constexpr qint64 kCapBytes = 200'000'000;

  struct Callbacks {
    // total is -1 while the server has not said.
    std::function<void(qint64 received, qint64 total)> progress;
    std::function<void()> unpacking;
    // The model is in place, or why it is not.
    std::function<void(bool installed, const QString& message)> finished;
  };

  explicit ModelDownload(Callbacks callbacks, QObject* parent = nullptr);
  ~ModelDownload() override;

  // Takes away what a download that the panel did not live to finish left in configFolder.
  static void removeLeftovers(const QString& configFolder);

  // Installs the model as configFolder/modelName. A failure to begin is reported through finished.
  void start(const QUrl& address, const QString& configFolder, const QString& modelName);
  void cancel();
  bool running() const { return reply_ || unpacker_.joinable(); }

 private:
  void takeData();
  void downloaded();
  void installed(const InstallResult& result);
  // Ends the transfer at once; its end then reports reason.
  void abandon(const QString& reason);
  // Ends the download with a failure, after the temporary folder is gone.
  void fail(const QString& message);
  void closeArchive();

  Callbacks callbacks_;
  QNetworkAccessManager network_;
  QPointer<QNetworkReply> reply_;
  int archive_ = -1;
  QString staging_;
  QString configFolder_;
  QString target_;
  qint64 received_ = 0;
  qint64 announced_ = -1;
  // Set when the transfer was ended on purpose; the reply's error is then not the reason.
  QString abandoned_;
  std::thread unpacker_;
  std::shared_ptr<std::atomic<bool>> cancelUnpack_;
};

}  // namespace virelo
