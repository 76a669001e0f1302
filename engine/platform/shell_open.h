#pragma once

#include <string>

namespace virelo {

// Opens a web address, document, folder or program as the desktop does when the user opens it,
// and returns at once. Empty when it went ahead (whether what was opened then works is not known);
// otherwise the warning to show, which names the target. The target is one string that no command
// line is built from.
std::u16string ShellOpen(const std::u16string& target);

}  // namespace virelo
