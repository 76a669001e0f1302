#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace virelo {

// The text of a JSON object with its member key set to the string value (or removed, without a
// value), every other character as it was: members the engine does not know, numbers Qt would
// rewrite, the layout. Later members of the same name, which no reader takes, go. Nothing when
// the text is not one JSON object.
std::optional<std::u16string> WithStringMember(std::u16string_view text, std::u16string_view key,
                                               const std::optional<std::u16string>& value);

// The text as a JSON string literal, quotes included.
std::u16string JsonStringLiteral(std::u16string_view text);

}  // namespace virelo
