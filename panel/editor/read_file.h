#pragma once

#include <QByteArray>
#include <QString>

namespace virelo {

// All bytes of a regular file of at most maxBytes. A pipe, device or folder of that name is
// refused without waiting on it, as is a larger file: files are outside input.
bool readRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes);

}  // namespace virelo
