#pragma once

#include <string>
#include <string_view>

#include "engine/config/json.h"

namespace virelo::inspect {

// A string literal with every UTF-16 code unit outside printable ASCII written as \uXXXX.
std::string QuoteString(std::u16string_view text);
std::string FormatNumber(double number);
std::string CompactJson(const JsonValue& value);

}  // namespace virelo::inspect
