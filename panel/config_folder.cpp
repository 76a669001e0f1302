/*
 * Converts the engine's UTF-16 folder path to a QString.
 */
#include "panel/config_folder.h"

#include "engine/core/control_api.h"

namespace virelo {

QString configFolder() { return QString::fromUtf16(OverlayConfigFolder()); }

}  // namespace virelo
