#pragma once

#include <string>

namespace virelo {

// The configuration folder: where config.json, default.json, voice.json, icons/ and a relatively
// named language model are found. It is the program folder when this user may write there (a
// build or portable folder); otherwise "virelo" in the user's settings folder, created private
// on first use, because an installed program folder belongs to the system.
std::u16string ConfigFolder();

}  // namespace virelo
