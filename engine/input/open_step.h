#pragma once

#include <string>

namespace virelo {

// Opens an Open step's target: an address, document, folder or program. A target that is none of
// these, or that cannot be started, is named in a warning; nothing is started then.
void OpenTarget(const std::u16string& target);

}  // namespace virelo
