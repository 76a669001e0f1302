#pragma once

#include <QString>
#include <QStringList>

class QApplication;

namespace virelo {

// The whole life of the panel in app, from the single-copy guard to stopping the engine; the
// exit code of the event loop, 0 when another copy of the program runs, 1 when no lock can tell or
// when Qt's event loop cannot run the engine. A wheels file given (an absolute path) opens in the
// editor page.
int runPanel(QApplication& app, const QString& wheelsFile = QString());
// The wheels file named on a command line, as an absolute path; empty when none is named.
QString wheelsFileArgument(const QStringList& arguments);

}  // namespace virelo
