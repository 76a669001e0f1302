#pragma once

#include <QStringList>

namespace virelo {

// The key and button names the step editor offers, all of them names the engine reads.
QStringList keyNameSuggestions();

}  // namespace virelo
