#include "panel/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>

namespace virelo {

namespace {

bool isPrivateFolder(const struct stat& facts) {
  return S_ISDIR(facts.st_mode) && facts.st_uid == getuid() && (facts.st_mode & 077) == 0;
}

}  // namespace

QString privateRuntimeFolder(QString* refused) {
  // The session's folder may be a link to the real one; its owner and mode still count.
  const QString session = qEnvironmentVariable("XDG_RUNTIME_DIR");
  struct stat facts;
  if (QDir::isAbsolutePath(session) && stat(QFile::encodeName(session).constData(), &facts) == 0 &&
      isPrivateFolder(facts)) {
    return session;
  }
  // Our own, under a name every copy of this user derives alike. Anybody may create names in the
  // temporary folder, so what is found there is checked as it is, never followed as a link.
  const QString own = QDir::tempPath() + QStringLiteral("/virelo-") + QString::number(getuid());
  const QByteArray name = QFile::encodeName(own);
  if (mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
    if (refused) *refused = own;
    return {};
  }
  if (lstat(name.constData(), &facts) == 0 && isPrivateFolder(facts)) return own;
  if (refused) *refused = own;
  return {};
}

SingleInstanceLock::SingleInstanceLock(const QString& name) {
  const QString folder = privateRuntimeFolder(&folder_);
  if (folder.isEmpty()) return;
  folder_ = folder;
  const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
  fd_ = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd_ < 0) return;
  struct stat facts;
  if (fstat(fd_, &facts) != 0 || !S_ISREG(facts.st_mode)) return;
  int locked;
  do {
    locked = flock(fd_, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) {
    state_ = State::Acquired;
  } else if (errno == EWOULDBLOCK) {
    state_ = State::HeldElsewhere;
  }
}

SingleInstanceLock::~SingleInstanceLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace virelo
