#include "panel/file_saving.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

namespace virelo {

namespace {

QString translated(const char* text) { return QCoreApplication::translate("FileSaving", text); }

// The file a save must replace: the end of every link on the way, or, for a file that does not
// exist yet, its name in the real folder.
QString realPath(const QString& path) {
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  if (!canonical.isEmpty()) return canonical;
  if (info.isSymLink()) {
    // A dangling link: the file goes where the link points, relative to the link's own folder.
    const QString target = info.symLinkTarget();
    return target.isEmpty() ? path : target;
  }
  const QString folder = info.absoluteDir().canonicalPath();
  return folder.isEmpty() ? path : folder + QLatin1Char('/') + info.fileName();
}

}  // namespace

QString systemErrorText(int error) {
  switch (error) {
    case ENOSPC: return translated("brak miejsca na dysku");
    case EDQUOT: return translated("przekroczony limit miejsca na dysku");
    case EROFS: return translated("dysk jest tylko do odczytu");
    case EACCES:
    case EPERM: return translated("brak uprawnień");
    case ENOENT: return translated("nie ma takiego pliku ani folderu");
    case EIO: return translated("błąd wejścia/wyjścia dysku");
    case 0: return translated("nieznany błąd");
  }
  return QString::fromLocal8Bit(std::strerror(error));
}

bool saveFileWhole(const QString& path, const QByteArray& bytes, QString* reason) {
  // Unbuffered, so that a short write (a full disk) is seen at once and the commit never happens.
  QSaveFile file(realPath(path));
  errno = 0;
  int error = 0;
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    error = errno;
  } else if (file.write(bytes) != bytes.size()) {
    error = errno;
    file.cancelWriting();
  } else if (errno = 0; !file.commit()) {
    error = errno;
  } else {
    return true;
  }
  if (reason) *reason = systemErrorText(error);
  return false;
}

}  // namespace virelo
