#pragma once

#include <string>

namespace virelo {

// Opens a web address, document or program as the desktop does when the user opens it, and returns
// at once; whether that worked is not known.
void ShellOpen(const std::u16string& target);

}  // namespace virelo
