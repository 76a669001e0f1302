#pragma once

#include <QString>

namespace virelo {

// The configuration folder, as the engine names it: config.json, default.json, voice.json and
// icons/ are read and written there, by the pages as by the engine.
QString configFolder();

}  // namespace virelo
