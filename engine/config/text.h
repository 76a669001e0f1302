#pragma once

#include <string>
#include <string_view>

namespace virelo {

// Decodes UTF-8; each maximal ill-formed subsequence becomes one U+FFFD.
std::u16string FromUtf8(std::string_view bytes);
// Encodes UTF-16; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

// Changes only A-Z, as every comparison of names in the engine does.
std::u16string LowerCase(std::u16string_view text);

// The whitespace of the wide-character classification: the C controls 9-13, space and the Unicode spaces.
bool IsWideSpace(char16_t c);
std::u16string_view TrimWideSpace(std::u16string_view text);

// Truncates toward zero; values outside the 32-bit range (and NaN) become the nearest end.
int TruncateToInt32(double value);

}  // namespace virelo
