/*
 * Hands out the update feed's address, fixed at build time.
 */
#include "panel/product.h"

namespace virelo {

QString updateFeedAddress() { return QStringLiteral(VIRELO_UPDATE_FEED); }

}  // namespace virelo
