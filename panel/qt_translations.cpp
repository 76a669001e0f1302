/*
 * Loads Qt's Polish texts and installs them for the application.
 */
#include "panel/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace virelo {

bool loadQtTranslations(QCoreApplication& app) {
  // Owned by app, because installing does not take ownership and the translator must outlive its
  // use.
  auto* translator = new QTranslator(&app);
  if (!translator->load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace virelo
