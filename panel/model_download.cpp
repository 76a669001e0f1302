/*
 * Runs a model install as a chain of steps on the GUI thread with one worker at its end. start()
 * makes a staging folder and sends the request, takeData() appends what arrives to the archive,
 * and downloaded() judges the transfer and starts the unpacking thread, whose result returns to
 * installed() as a queued call. Until that thread starts, the GUI side removes the staging folder
 * on failure; from then on the thread does. reply_ and unpacker_ tell which stage is under way,
 * and abandoned_ keeps the reason when a transfer is ended on purpose.
 */
#include "panel/model_download.h"

#include <stdio.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "engine/core/control_api.h"
#include "panel/engine_call.h"
#include "panel/model_archive.h"

namespace virelo {

namespace {

// The temporary folders of downloads, inside the configuration folder.
const QString kStagingPrefix = QStringLiteral(".virelo-model-download-");
// A server that sends nothing for this long is given up.
constexpr int kStallMs = 30000;
// What Qt may hold unread; the reply is read as it comes anyway.
constexpr qint64 kReadBufferBytes = 1024 * 1024;

// ModelDownload has no Q_OBJECT, so tr() would look its texts up under QObject; the context is
// named here instead.
QString translated(const char* text) { return QCoreApplication::translate("ModelDownload", text); }

QString describeTransferFailure(const QNetworkReply& reply, qint64 received) {
  switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
      return translated("Brak połączenia z serwerem modelu (%1). Sprawdź połączenie z internetem.")
          .arg(reply.errorString());
    case QNetworkReply::RemoteHostClosedError:
      // A closed connection counts as a cut-off file only once bytes have come; before that it
      // gets the general message below.
      if (received > 0) return translated("Połączenie zerwało się przed końcem pliku modelu.");
      break;
    default:
      break;
  }
  return translated("Nie udało się pobrać modelu (%1).").arg(reply.errorString());
}

}  // namespace

// What the unpacking thread found.
struct InstallResult {
  enum class Outcome { Installed, Cancelled, Unpack, NotAModel, AlreadyThere, MoveFailed };
  Outcome outcome = Outcome::Installed;
  UnpackResult unpack;
  std::string detail;
};

namespace {

// Off the GUI thread: unpacks, checks, moves the model into place, and removes the staging folder
// whatever happened.
InstallResult UnpackAndInstall(const std::string& staging, const std::string& target, const std::atomic<bool>& cancel) {
  InstallResult result;
  const std::string unpacked = staging + "/unpacked";
  if (mkdir(unpacked.c_str(), 0755) != 0) {
    // Reported like a failed move, since both end in the same message about not being able to
    // save, with the system's reason.
    result.outcome = InstallResult::Outcome::MoveFailed;
    result.detail = std::generic_category().message(errno);
  } else {
    result.unpack = UnpackArchive(staging + "/archive", unpacked, ModelDownload::kCapBytes, cancel);
    if (result.unpack.outcome == UnpackResult::Outcome::Cancelled) {
      result.outcome = InstallResult::Outcome::Cancelled;
    } else if (result.unpack.outcome != UnpackResult::Outcome::Unpacked) {
      result.outcome = InstallResult::Outcome::Unpack;
    } else if (const std::optional<std::string> model = FindUnpackedModel(unpacked); !model) {
      result.outcome = InstallResult::Outcome::NotAModel;
    } else if (cancel.load()) {
      result.outcome = InstallResult::Outcome::Cancelled;
    } else if (renameat2(AT_FDCWD, model->c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
      // Never over what is there: a folder of that name may have come meanwhile.
      result.outcome = errno == EEXIST ? InstallResult::Outcome::AlreadyThere : InstallResult::Outcome::MoveFailed;
      result.detail = std::generic_category().message(errno);
    } else {
      // Syncing the parent folder makes the new name last through a power cut. If the folder
      // cannot be opened, the result stays Installed, because the rename has already happened.
      const int folder = open(std::filesystem::path(target).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (folder >= 0) {
        fsync(folder);
        close(folder);
      }
    }
  }
  // The overload with an error code keeps a failed removal from throwing, which would end the
  // program from inside this thread. After a successful move only the archive and what surrounded
  // the model are left to remove.
  std::error_code ignored;
  std::filesystem::remove_all(staging, ignored);
  return result;
}

}  // namespace

ModelDownload::ModelDownload(Callbacks callbacks, QObject* parent)
    : QObject(parent), callbacks_(std::move(callbacks)) {}

ModelDownload::~ModelDownload() {
  if (reply_) {
    // Disconnected first, because abort() emits finished, which would otherwise run downloaded()
    // and the callbacks during destruction.
    reply_->disconnect(this);
    reply_->abort();
    reply_->deleteLater();
    closeArchive();
    QDir(staging_).removeRecursively();
  }
  // The thread uses this to post its result, so it must end before the object does. It removes the
  // staging folder itself, and Qt drops a posted result whose receiver is gone.
  if (unpacker_.joinable()) {
    cancelUnpack_->store(true);
    unpacker_.join();
  }
}

void ModelDownload::removeLeftovers(const QString& configFolder) {
  const QDir folder(configFolder);
  // Hidden is needed because the prefix begins with a dot; links are left out, so only real
  // folders are emptied. Every match goes, including one in use, so this must not run while a
  // download is filling the same folder.
  for (const QString& stale :
       folder.entryList({kStagingPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks)) {
    QDir(folder.filePath(stale)).removeRecursively();
  }
}

void ModelDownload::start(const QUrl& address, const QString& configFolder, const QString& modelName) {
  if (running()) return;
  configFolder_ = configFolder;
  target_ = configFolder + QLatin1Char('/') + modelName;
  // The fields may still hold the previous download's values. An old abandoned_ would make
  // takeData() ignore the new data, and an old announced_ could fail a complete file.
  received_ = 0;
  announced_ = -1;
  abandoned_.clear();
  staging_.clear();
  // exists() follows links and says no for one that points nowhere, so the link itself is asked
  // about too.
  if (QFileInfo::exists(target_) || QFileInfo(target_).isSymLink()) {
    callbacks_.finished(false, translated("W folderze %1 jest już %2 — nic nie zostało zmienione.")
                                   .arg(QDir::toNativeSeparators(configFolder), modelName));
    return;
  }
  // Has to come before the new staging folder is made, which would match the same pattern.
  removeLeftovers(configFolder);
  const QDir folder(configFolder);
  // Made inside the configuration folder so that the final step can be a plain rename, which does
  // not work across file systems.
  QTemporaryDir staging(folder.filePath(kStagingPrefix + QStringLiteral("XXXXXX")));
  if (!staging.isValid()) {
    callbacks_.finished(false, translated("Nie udało się zapisać modelu w %1 (%2).")
                                   .arg(QDir::toNativeSeparators(configFolder), staging.errorString()));
    return;
  }
  // The local object would otherwise delete the folder when start() returns, while the transfer
  // still needs it.
  staging.setAutoRemove(false);
  staging_ = staging.path();
  // Written unbuffered, so that a full disk shows at the write that meets it.
  archive_ = open(QFile::encodeName(staging_ + QStringLiteral("/archive")).constData(),
                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (archive_ < 0) {
    fail(translated("Nie udało się zapisać modelu w %1 (%2).")
             .arg(QDir::toNativeSeparators(configFolder),
                  QString::fromStdString(std::generic_category().message(errno))));
    return;
  }

  QNetworkRequest request(address);
  // Redirects are followed, except from https down to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(kStallMs);
  QNetworkReply* reply = network_.get(request);
  reply_ = reply;
  reply->setReadBufferSize(kReadBufferBytes);
  connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
    if (reply != reply_) return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // For an address without HTTP, such as file, there is no status attribute and toInt() gives 0,
    // which passes.
    if (status >= 400) {
      abandon(translated("Serwer odmówił wydania modelu (HTTP %1).").arg(status));
      return;
    }
    bool known = false;
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    announced_ = known ? length : -1;
    // Refuses by the announced length before the body is fetched. A server may announce nothing,
    // so takeData() counts the bytes as well.
    if (announced_ > kCapBytes) {
      abandon(translated("Plik modelu jest za duży (ponad 200 MB) — pobieranie przerwane."));
      return;
    }
    callbacks_.progress(received_, announced_);
  });
  connect(reply, &QNetworkReply::readyRead, this, &ModelDownload::takeData);
  connect(reply, &QNetworkReply::finished, this, &ModelDownload::downloaded);
  callbacks_.progress(0, -1);
}

// Only asks for the end: finished comes later, through downloaded() or installed(). With neither
// stage under way nothing happens.
void ModelDownload::cancel() {
  const QString cancelled = translated("Pobieranie anulowane — nic nie zostało zapisane.");
  if (reply_) {
    abandon(cancelled);
  } else if (unpacker_.joinable()) {
    cancelUnpack_->store(true);
  }
}

void ModelDownload::abandon(const QString& reason) {
  // The first reason stays. If a write fails and the user cancels right after, the write failure
  // is what gets reported.
  if (!reply_ || !abandoned_.isEmpty()) return;
  abandoned_ = reason;
  // Queued: Qt may be in the middle of reporting on the reply, which must not end from inside that.
  QMetaObject::invokeMethod(reply_.data(), &QNetworkReply::abort, Qt::QueuedConnection);
}

void ModelDownload::takeData() {
  // Once the transfer is abandoned, whatever still arrives before the queued abort is not written.
  if (!reply_ || !abandoned_.isEmpty()) return;
  const QByteArray data = reply_->readAll();
  if (data.isEmpty()) return;
  received_ += data.size();
  // Checked before writing, so the file cannot pass the cap: with 199,999,000 bytes taken, a chunk
  // of 2,000 makes 200,001,000 and is dropped whole.
  if (received_ > kCapBytes) {
    abandon(translated("Plik modelu jest za duży (ponad 200 MB) — pobieranie przerwane."));
    return;
  }
  // write() may take less than it is given. If it takes 4,096 of 10,000 bytes, done becomes 4,096
  // and the next call offers the remaining 5,904; an interrupted call is simply repeated.
  for (qsizetype done = 0; done < data.size();) {
    const ssize_t written = write(archive_, data.constData() + done, static_cast<size_t>(data.size() - done));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      const bool full = errno == ENOSPC || errno == EFBIG || errno == EDQUOT;
      // The error text is fetched before any other call can change errno.
      const QString reason = QString::fromStdString(std::generic_category().message(errno));
      abandon(full ? translated("Brak miejsca na dysku w %1 — nic nie zostało zapisane.")
                         .arg(QDir::toNativeSeparators(configFolder_))
                   : translated("Nie udało się zapisać modelu w %1 (%2).")
                         .arg(QDir::toNativeSeparators(configFolder_), reason));
      return;
    }
    done += written;
  }
  callbacks_.progress(received_, announced_);
}

void ModelDownload::downloaded() {
  QNetworkReply* reply = reply_;
  if (!reply) return;
  // Collects bytes that came with the end of the reply. It must run while reply_ is set and the
  // archive is open, and it can itself abandon the download, so abandoned_ is read only
  // afterwards.
  takeData();
  reply_ = nullptr;
  // Deletion waits for the event loop, so the status and error can still be read below.
  reply->deleteLater();
  closeArchive();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // Comes first because a deliberate abort also leaves an error in the reply, which would hide the
  // real reason.
  if (!abandoned_.isEmpty()) return fail(abandoned_);
  if (status >= 400) return fail(translated("Serwer odmówił wydania modelu (HTTP %1).").arg(status));
  if (reply->error() != QNetworkReply::NoError) return fail(describeTransferFailure(*reply, received_));
  // Catches a short file that the reply did not report as an error: 50,000,000 bytes announced and
  // 49,000,000 received is a failure. Without an announced length there is nothing to compare.
  if (announced_ >= 0 && received_ != announced_) {
    return fail(translated("Połączenie zerwało się przed końcem pliku modelu."));
  }

  callbacks_.unpacking();
  cancelUnpack_ = std::make_shared<std::atomic<bool>>(false);
  const std::string staging = QFile::encodeName(staging_).toStdString();
  const std::string target = QFile::encodeName(target_).toStdString();
  try {
    // The paths are copied and the flag is shared, so the thread reads no member of this object.
    // It touches this only to post the result to the GUI thread.
    unpacker_ = std::thread([this, staging, target, cancel = cancelUnpack_] {
      const InstallResult result = UnpackAndInstall(staging, target, *cancel);
      QMetaObject::invokeMethod(
          this, [this, result] { installed(result); }, Qt::QueuedConnection);
    });
  } catch (const std::system_error&) {
    // No thread exists to remove the staging folder, so fail() does it.
    fail(translated("Nie udało się rozpakować modelu (brak wątku)."));
  }
}

void ModelDownload::installed(const InstallResult& result) {
  // The posted result is the thread's last act, so the wait is short. Joining makes running()
  // false before finished is called, which lets a listener refresh itself or start again.
  if (unpacker_.joinable()) unpacker_.join();
  const QString folder = QDir::toNativeSeparators(configFolder_);
  const QString detail = QString::fromStdString(result.unpack.detail);
  QString message;
  switch (result.outcome) {
    case InstallResult::Outcome::Installed:
      // The engine takes the new model up with its configuration, read aside.
      callEngineAside(
          this,
          [] {
            OverlayReloadConfig();
            return true;
          },
          [this](bool) {
            // The engine's answer is not looked at: the model is in its place by now.
            callbacks_.finished(true, translated("Model zainstalowany: %1").arg(QDir::toNativeSeparators(target_)));
          });
      return;
    case InstallResult::Outcome::Cancelled:
      message = translated("Pobieranie anulowane — nic nie zostało zapisane.");
      break;
    case InstallResult::Outcome::NotAModel:
      message = translated("Pobrany plik nie jest modelem mowy (brak folderów am, conf i graph).");
      break;
    case InstallResult::Outcome::AlreadyThere:
      message = translated("W folderze %1 jest już %2 — nic nie zostało zmienione.")
                    .arg(folder, QFileInfo(target_).fileName());
      break;
    case InstallResult::Outcome::MoveFailed:
      message =
          translated("Nie udało się zapisać modelu w %1 (%2).").arg(folder, QString::fromStdString(result.detail));
      break;
    case InstallResult::Outcome::Unpack:
      switch (result.unpack.outcome) {
        case UnpackResult::Outcome::NotAnArchive:
          message = translated("Pobrany plik nie jest archiwum modelu mowy (%1).").arg(detail);
          break;
        case UnpackResult::Outcome::UnsafeEntry:
          message = translated("Archiwum modelu ma niedozwolony wpis „%1” — nic nie zostało zapisane.").arg(detail);
          break;
        case UnpackResult::Outcome::TooLarge:
          message = translated("Model po rozpakowaniu byłby za duży (ponad 200 MB) — nic nie zostało zapisane.");
          break;
        case UnpackResult::Outcome::DiskFull:
          message = translated("Brak miejsca na dysku w %1 — nic nie zostało zapisane.").arg(folder);
          break;
        case UnpackResult::Outcome::WriteFailed:
        // UnpackAndInstall gives Unpacked and Cancelled other outcomes, so of these three only
        // WriteFailed gets here.
        case UnpackResult::Outcome::Unpacked:
        case UnpackResult::Outcome::Cancelled:
          message = translated("Nie udało się zapisać modelu w %1 (%2).").arg(folder, detail);
          break;
      }
      break;
  }
  callbacks_.finished(false, message);
}

void ModelDownload::closeArchive() {
  if (archive_ >= 0) close(archive_);
  // Marks the descriptor as closed, so a second call, as when downloaded() goes on to fail(), does
  // not close a number that may be in use again.
  archive_ = -1;
}

void ModelDownload::fail(const QString& message) {
  closeArchive();
  // An empty path means the current directory to QDir, hence the check. The folder goes before
  // finished is called, so the listener finds it already removed.
  if (!staging_.isEmpty()) QDir(staging_).removeRecursively();
  callbacks_.finished(false, message);
}

}  // namespace virelo
