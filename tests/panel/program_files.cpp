/*
 * Prepares the files a test needs beside its own executable, clears them again, builds wheels JSON
 * of a given size, and reads files of the source tree. Writing and clearing form their paths
 * through the same helper, so both act on one folder. A failed write or an unreadable source file
 * throws std::runtime_error, while clearing ignores files that are not there.
 */
#include "tests/panel/program_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace virelo::test {

QString ProgramFile(const QString& name) {
  return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

void WriteProgramFile(const QString& name, const QByteArray& bytes) {
  const QString path = ProgramFile(name);
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  // WriteOnly truncates, so no tail of a longer old file survives; a short write throws just like
  // a failed open.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    throw std::runtime_error("cannot write " + path.toStdString());
  }
}

void ClearProgramFolder() {
  for (const char* name : {"config.json", "default.json", "voice.json", "virelo.ico", "other.json"}) {
    QFile::remove(ProgramFile(QString::fromLatin1(name)));
  }
  for (const char* name : {"themes", "icons"})
    QDir(ProgramFile(QString::fromLatin1(name))).removeRecursively();
}

QByteArray SourceFile(const QString& name) {
  QFile file(QStringLiteral(VIRELO_SOURCE_DIR "/") + name);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + name.toStdString());
  return file.readAll();
}

QByteArray WheelsFile(int count) {
  QByteArray json = "{ \"wheels\": [";
  for (int i = 0; i < count; ++i) {
    if (i > 0) json += ",";
    json += "{ \"name\": \"Koło " + QByteArray::number(i + 1) +
            "\", \"actions\": [ { \"name\": \"Funkcja\", \"key\": \"1\" } ] }";
  }
  return json + "] }";
}

}  // namespace virelo::test
