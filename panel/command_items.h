#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace virelo {

// The items of the voice page's list of global commands: "„phrase” — name" for every function of
// the file with a phrase. Nothing when the file cannot be read; a file with more phrases than the
// engine takes gives one item saying so instead of a list nobody could use.
std::optional<QStringList> commandItems(const QString& voiceJsonPath);

// Files up to this size are read at once; larger ones off the GUI thread.
inline constexpr qint64 kCommandsReadAtOnceBytes = 256 * 1024;

}  // namespace virelo
