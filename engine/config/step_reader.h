#pragma once

#include <optional>

#include "engine/config/json.h"
#include "engine/config/model.h"

namespace virelo {

KeyName ParseStepKey(const JsonValue& value);
std::optional<Step> ReadStep(const JsonValue& value);
// Always an Action: an element that is not an object still becomes an empty function.
Action ReadAction(const JsonValue& value);

}  // namespace virelo
