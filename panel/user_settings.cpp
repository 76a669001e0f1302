#include "panel/user_settings.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <memory>

#include "panel/file_reading.h"

namespace virelo {

namespace {

// An absolute folder named by the environment variable, else nothing (relative names are
// ignored, as the XDG rules say).
QString absoluteFolderFrom(const char* variable) {
  const QString folder = qEnvironmentVariable(variable);
  return QDir::isAbsolutePath(folder) ? folder : QString();
}

QString configurationFolder() {
  const QString configHome = absoluteFolderFrom("XDG_CONFIG_HOME");
  if (!configHome.isEmpty()) return configHome;
  const QString home = absoluteFolderFrom("HOME");
  return home.isEmpty() ? QString() : home + QStringLiteral("/.config");
}

// The store, unless there is no usable file for it.
std::unique_ptr<QSettings> openStore(const QString& organisation, const QString& application) {
  const QString folder = configurationFolder();
  if (folder.isEmpty()) return nullptr;
  const QString path = folder + QLatin1Char('/') + organisation + QLatin1Char('/') + application + QStringLiteral(".conf");
  // Qt's store would wait on a FIFO and read a file of any size.
  struct stat facts;
  if (stat(QFile::encodeName(path).constData(), &facts) == 0 &&
      (!S_ISREG(facts.st_mode) || facts.st_size > kMaxTextFileBytes)) {
    return nullptr;
  }
  return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

}  // namespace

QVariant readUserSetting(const QString& organisation, const QString& application, const QString& key,
                         const QVariant& fallback) {
  const std::unique_ptr<QSettings> store = openStore(organisation, application);
  return store ? store->value(key, fallback) : fallback;
}

void writeUserSetting(const QString& organisation, const QString& application, const QString& key,
                      const QVariant& value) {
  if (const std::unique_ptr<QSettings> store = openStore(organisation, application)) store->setValue(key, value);
}

}  // namespace virelo
