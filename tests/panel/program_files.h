#pragma once

#include <QByteArray>
#include <QString>

namespace virelo::test {

// The test program's own folder, which is the program folder for the panel and the engine alike.
QString ProgramFile(const QString& name);
void WriteProgramFile(const QString& name, const QByteArray& bytes);
// Takes away what a test may have left there: the engine's files, themes, icons, the window icon.
void ClearProgramFolder();
// A file of the source tree, such as "data/themes/neon.qss".
QByteArray SourceFile(const QString& name);
// A wheels file of count wheels, one function each.
QByteArray WheelsFile(int count);

}  // namespace virelo::test
