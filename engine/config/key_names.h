#pragma once

#include <cstdint>
#include <string_view>

#include "engine/config/model.h"

namespace virelo {

KeyName ParseKeyName(std::u16string_view text);
// "#RRGGBB" → 0x00BBGGRR; leaves color unchanged when the text is not of that form.
bool ParseHexColor(std::u16string_view text, uint32_t& color);

}  // namespace virelo
