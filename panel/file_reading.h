#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QString>
#include <optional>

namespace virelo {

// What the panel reads from files is outside input, bounded as the engine bounds it.
inline constexpr qint64 kMaxTextFileBytes = 16 * 1024 * 1024;
inline constexpr int kMaxImageSide = 4096;
inline constexpr qint64 kMaxImageFileBytes = qint64{kMaxImageSide} * kMaxImageSide * 4;

// The bytes of a regular file of at most maxBytes; nothing for anything else (missing, a folder, a
// FIFO or a device, which is refused without waiting, a larger file, a read error).
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes);

// An image file decoded by its content; a null image when the file cannot be read as above, is
// broken, or its header names more than kMaxImageSide pixels either way (refused before decoding).
QImage readImageFile(const QString& path);
// Every image of an icon file (an .ico holds several sizes) under the same rules; an empty icon
// when none can be read.
QIcon readIconFile(const QString& path);

}  // namespace virelo
