/*
 * Turns start at login on and off through one desktop entry file. The file's presence is the whole
 * state: autostartEnabled does not look inside it. setAutostart deletes the file, or creates its
 * folder and writes an entry for the running program's path.
 */
#include "panel/autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace virelo {

namespace {

// A quoted Exec argument: inside the quotes ", `, $ and \ take a backslash, and the file format
// doubles every backslash once more; % is the field-code sign.
QString execArgument(const QString& program) {
  QString quoted = QStringLiteral("\"");
  for (const QChar c : program) {
    if (c == u'"' || c == u'`' || c == u'$') {
      // The literal puts two backslashes in the file. Reading the file halves them, and the one
      // left then escapes the character inside the quotes.
      quoted += QStringLiteral("\\\\") + c;
    } else if (c == u'\\') {
      // One backslash in the path becomes four in the file, halved once by each of the two
      // readings.
      quoted += QStringLiteral("\\\\\\\\");
    } else if (c == u'%') {
      quoted += QStringLiteral("%%");
    } else {
      quoted += c;
    }
  }
  return quoted + u'"';
}

QByteArray entryText() {
  return QStringLiteral("[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=Virelo\n"
                        "Comment=Hands-free control of the computer\n"
                        "Comment[pl]=Sterowanie komputerem bez użycia rąk\n"
                        "Exec=%1\n"
                        "Icon=virelo\n"
                        "Terminal=false\n"
                        "X-GNOME-Autostart-enabled=true\n")
      .arg(execArgument(QCoreApplication::applicationFilePath()))
      .toUtf8();
}

// Folders the desktop's settings live in are private to the user, the missing ones above too.
bool makePrivateFolder(const QString& folder) {
  if (QFileInfo(folder).isDir()) return true;
  const QString parent = QFileInfo(folder).path();
  // Parents come first because mkdir creates a single level. The root is its own parent, which
  // ends the recursion.
  if (parent != folder && !makePrivateFolder(parent)) return false;
  return QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

QString autostartEntryPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/autostart/virelo.desktop");
}

bool autostartEnabled() { return QFileInfo::exists(autostartEntryPath()); }

bool setAutostart(bool enabled, QString& error) {
  const QString path = autostartEntryPath();
  if (!enabled) {
    QFile entry(path);
    // A missing entry already counts as switched off.
    if (!entry.exists() || entry.remove()) return true;
    error = path + QStringLiteral(": ") + entry.errorString();
    return false;
  }
  const QString folder = QFileInfo(path).path();
  if (!makePrivateFolder(folder)) {
    error = folder + QStringLiteral(": ") + QCoreApplication::translate("Autostart", "nie można utworzyć folderu");
    return false;
  }
  QSaveFile entry(path);
  const QByteArray text = entryText();
  // A short write is a failure as well. Until commit succeeds, an earlier entry stays as it was.
  if (entry.open(QIODevice::WriteOnly) && entry.write(text) == text.size() && entry.commit()) return true;
  error = path + QStringLiteral(": ") + entry.errorString();
  entry.cancelWriting();
  return false;
}

}  // namespace virelo
