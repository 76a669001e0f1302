#pragma once

#include <string>
#include <string_view>

namespace virelo {

// The engine's UTF-16 text as the wide strings of the Win32 API, which are UTF-16 as well.
inline std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
inline std::u16string FromWide(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

}  // namespace virelo
