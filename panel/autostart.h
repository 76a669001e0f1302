#pragma once

#include <QString>

namespace virelo {

// The desktop's login autostart entry for this program: autostart/virelo.desktop in the user's
// settings folder ($XDG_CONFIG_HOME, else ~/.config).
QString autostartEntryPath();
bool autostartEnabled();
// Writes the entry, starting this program as it runs now, or removes it. The entry is written
// whole or not at all. False with the reason in error when that did not happen.
bool setAutostart(bool enabled, QString& error);

}  // namespace virelo
