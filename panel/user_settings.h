#pragma once

#include <QString>
#include <QVariant>

namespace virelo {

// The panel's own settings of organisation/application, in the user's configuration folder
// ($XDG_CONFIG_HOME, else $HOME/.config), in the file Qt's settings store uses there. Without a
// home folder there is nowhere to keep them: every value reads as its fallback and nothing is
// written. A settings file that is not a regular file of sane size is treated the same way.
QVariant readUserSetting(const QString& organisation, const QString& application, const QString& key,
                         const QVariant& fallback = {});
void writeUserSetting(const QString& organisation, const QString& application, const QString& key,
                      const QVariant& value);

}  // namespace virelo
