#include "panel/file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <algorithm>
#include <cerrno>

namespace virelo {

namespace {

// The next image of reader, unless its header names one past the bound.
QImage readBoundedImage(QImageReader& reader) {
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > kMaxImageSide || size.height() > kMaxImageSide) return {};
  return reader.read();
}

}  // namespace

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes) {
  const QByteArray name = QFile::encodeName(path);
  // Anything but a regular file is refused before it is opened: a FIFO would keep the panel
  // waiting for a writer, and opening a device can do things.
  struct stat facts;
  if (name.isEmpty() || stat(name.constData(), &facts) != 0 || !S_ISREG(facts.st_mode)) return std::nullopt;
  const int fd = open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  QByteArray bytes;
  // The name may have been given to something else in between.
  bool ok = fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode) && facts.st_size <= maxBytes;
  char buffer[65536];
  while (ok) {
    // One byte past the limit tells that a growing file is too large.
    const qint64 room = maxBytes - bytes.size() + 1;
    const ssize_t n = read(fd, buffer, static_cast<size_t>(std::min<qint64>(sizeof buffer, room)));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) break;
    ok = n > 0 && n < room;
    if (ok) bytes.append(buffer, n);
  }
  close(fd);
  if (!ok) return std::nullopt;
  return bytes;
}

QImage readImageFile(const QString& path) {
  std::optional<QByteArray> bytes = readRegularFile(path, kMaxImageFileBytes);
  if (!bytes) return {};
  QBuffer buffer(&*bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return readBoundedImage(reader);
}

QIcon readIconFile(const QString& path) {
  std::optional<QByteArray> bytes = readRegularFile(path, kMaxImageFileBytes);
  QIcon icon;
  if (!bytes) return icon;
  QBuffer buffer(&*bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // An icon file holds a few sizes; an animation that loops for ever gives no more than these.
  constexpr int kMaxImages = 32;
  for (int count = 0; count < kMaxImages; ++count) {
    const QImage image = readBoundedImage(reader);
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    if (!reader.jumpToNextImage()) break;
  }
  return icon;
}

}  // namespace virelo
