#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/config/json.h"
#include "engine/config/model.h"

namespace virelo {

// More wheels than anybody pages through: a file with more elements in its "wheels" array is
// refused whole, as a file without usable wheels, before its wheels cost anything.
inline constexpr size_t kMaxWheelsPerFile = 1000;

enum class WheelsFileResult {
  Read,           // read; the wheels may still be none
  Unreadable,     // missing, not a regular file, too large, or not JSON
  TooManyWheels,  // more than kMaxWheelsPerFile wheels
};

// Replaces wheels with what the file holds; empty unless the result is Read.
WheelsFileResult LoadWheelsFile(const std::u16string& path, std::vector<Wheel>& wheels);
// The same from the file's text: only the wheels that count are built, everything else is only
// checked, so a file costs memory in proportion to the wheels it yields.
WheelsFileResult ReadWheelsText(std::u16string_view text, std::vector<Wheel>& wheels);
// The same reading over a document parsed whole, without the limit.
void ReadWheelsDocument(const JsonValue& document, std::vector<Wheel>& wheels);
// One "actions" array as one wheel of at most 24 functions; an empty array adds no wheel.
void ParseActions(const JsonValue& array, const std::u16string& wheelName, std::vector<Wheel>& wheels);

// The warning for a file that was refused for its size, naming the limit.
std::u16string TooManyWheelsText(std::u16string_view path);

}  // namespace virelo
