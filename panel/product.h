#pragma once

#include <QString>

namespace virelo {

// The product's name: application and organisation name, window title, box captions.
inline const QString kProductName = QStringLiteral("Virelo");
inline const QString kProductVersion = QStringLiteral(VIRELO_VERSION);

// Where the update checker reads its feed; set when the program is built, empty when checking is off.
QString updateFeedAddress();

}  // namespace virelo
