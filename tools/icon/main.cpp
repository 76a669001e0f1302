// virelo-make-icon FILE: draws the program's window icon and writes it as a Windows icon file
// with PNG images of 16, 24, 32, 48, 64 and 256 pixels. data/virelo.ico is its output:
//   build/tools/virelo-make-icon data/virelo.ico
// virelo-make-icon --hicolor FILE FOLDER: writes each image of that icon file unchanged as
// FOLDER/NxN/apps/virelo.png, the layout of the desktop's icon theme, for installing.

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <cstdio>

namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 256};

// A ring of segments with one lit, around a dark hub: the wheel the program is about.
QImage drawIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);

  const double margin = size * 0.03;
  const QRectF ring(margin, margin, size - 2 * margin, size - 2 * margin);
  const int segments = size < 32 ? 6 : 8;
  const double step = 360.0 / segments;
  for (int i = 0; i < segments; ++i) {
    QLinearGradient fill(ring.topLeft(), ring.bottomRight());
    if (i == 1) {
      fill.setColorAt(0, QColor(0xF5B252));
      fill.setColorAt(1, QColor(0xBA7517));
    } else {
      fill.setColorAt(0, QColor(0x4A9BEA));
      fill.setColorAt(1, QColor(0x185FA5));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPie(ring, static_cast<int>((90 - i * step) * 16), static_cast<int>(-step * 16));
  }

  // Gaps between the segments and a hole for the hub, cut out of the ring.
  painter.setCompositionMode(QPainter::CompositionMode_Clear);
  painter.setPen(QPen(Qt::black, std::max(1.0, size * 0.045), Qt::SolidLine, Qt::FlatCap));
  const QPointF centre = ring.center();
  for (int i = 0; i < segments; ++i) {
    const QLineF spoke = QLineF::fromPolar(ring.width() * 0.5 + 1, 90 - i * step).translated(centre);
    painter.drawLine(spoke);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  painter.drawEllipse(centre, size * 0.27, size * 0.27);

  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setBrush(QColor(0x1B2433));
  painter.drawEllipse(centre, size * 0.21, size * 0.21);
  painter.setBrush(QColor(0x39D5C9));
  painter.drawEllipse(centre, size * 0.075, size * 0.075);
  return image;
}

QByteArray png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

void append16(QByteArray& out, quint16 value) {
  value = qToLittleEndian(value);
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void append32(QByteArray& out, quint32 value) {
  value = qToLittleEndian(value);
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The little-endian number of width bytes at that offset; the caller has checked the length.
quint32 readNumber(const QByteArray& bytes, qsizetype at, int width) {
  quint32 value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<uchar>(bytes.at(at + i));
  return value;
}

int writeThemeIcons(const QString& iconFile, const QString& folder) {
  QFile file(iconFile);
  const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  const int count = bytes.size() >= 6 ? static_cast<int>(readNumber(bytes, 4, 2)) : 0;
  if (count == 0 || bytes.size() < 6 + 16 * count) {
    std::fprintf(stderr, "virelo-make-icon: %s is no icon file\n", qPrintable(iconFile));
    return 1;
  }
  for (int i = 0; i < count; ++i) {
    const qsizetype entry = 6 + 16 * i;
    const int width = static_cast<int>(readNumber(bytes, entry, 1));
    const int size = width == 0 ? 256 : width;  // 0 stands for 256
    const quint32 length = readNumber(bytes, entry + 8, 4), offset = readNumber(bytes, entry + 12, 4);
    if (offset > static_cast<quint32>(bytes.size()) || length > bytes.size() - offset) {
      std::fprintf(stderr, "virelo-make-icon: image %d of %s is cut short\n", i, qPrintable(iconFile));
      return 1;
    }
    const QString appsFolder = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
    QFile png(appsFolder + QStringLiteral("/virelo.png"));
    const QByteArray image = bytes.mid(offset, length);
    if (!QDir().mkpath(appsFolder) || !png.open(QIODevice::WriteOnly) || png.write(image) != image.size()) {
      std::fprintf(stderr, "virelo-make-icon: cannot write %s\n", qPrintable(png.fileName()));
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 4 && qstrcmp(argv[1], "--hicolor") == 0) {
    return writeThemeIcons(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: virelo-make-icon FILE.ico\n       virelo-make-icon --hicolor FILE.ico FOLDER\n");
    return 2;
  }
  constexpr int count = sizeof kSizes / sizeof kSizes[0];
  QByteArray header, images;
  append16(header, 0);
  append16(header, 1);  // an icon, not a cursor
  append16(header, count);
  quint32 offset = 6 + 16 * count;
  for (const int size : kSizes) {
    const QByteArray image = png(drawIcon(size));
    header.append(static_cast<char>(size >= 256 ? 0 : size));  // 0 stands for 256
    header.append(static_cast<char>(size >= 256 ? 0 : size));
    header.append('\0');  // no palette
    header.append('\0');
    append16(header, 1);   // colour planes
    append16(header, 32);  // bits per pixel
    append32(header, image.size());
    append32(header, offset);
    offset += image.size();
    images += image;
  }
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::WriteOnly) || file.write(header + images) != header.size() + images.size()) {
    std::fprintf(stderr, "virelo-make-icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
