/*
 * Asks Qt for the executable's folder; needs the application object.
 */
#include "panel/program_folder.h"

#include <QCoreApplication>

namespace virelo {

QString programFolder() { return QCoreApplication::applicationDirPath(); }

}  // namespace virelo
