#pragma once

#include <QByteArray>
#include <QString>

namespace virelo {

// Replaces the file at path with bytes whole, or leaves it as it was. A path that is a link, or
// lies in a linked folder, is followed to the real file first, so that the link stays a link and
// a relative one is read from its own folder. On failure reason (when given) holds the system's
// reason in the user's words, such as "brak miejsca na dysku".
bool saveFileWhole(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

// The words for a system error number.
QString systemErrorText(int error);

}  // namespace virelo
