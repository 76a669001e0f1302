#pragma once

#include <string_view>

namespace virelo {

// The text of a final result: the bytes between the quotes of the first "text" member's value,
// unchanged (escapes are not decoded). Empty when the result has no such member.
std::string_view ResultText(std::string_view result);

}  // namespace virelo
