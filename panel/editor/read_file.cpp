#include "panel/editor/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

namespace virelo {

bool readRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes) {
  // Non-blocking, so that opening a pipe never waits for a writer.
  const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat facts;
  bool ok = fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode) && facts.st_size <= maxBytes;
  QByteArray content;
  char buffer[65536];
  while (ok) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    content.append(buffer, n);
    // The file may have grown since it was measured.
    ok = content.size() <= maxBytes;
  }
  close(fd);
  if (ok) bytes = content;
  return ok;
}

}  // namespace virelo
