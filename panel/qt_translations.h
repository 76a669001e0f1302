#pragma once

class QCoreApplication;

namespace virelo {

// Qt's own texts (the standard dialogs, their buttons and columns) in Polish, like the panel's,
// whatever language the desktop speaks. False when the system has no Polish translation of Qt:
// those texts then stay in English.
bool loadQtTranslations(QCoreApplication& app);

}  // namespace virelo
