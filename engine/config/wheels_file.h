#pragma once

#include <string>
#include <vector>

#include "engine/config/json.h"
#include "engine/config/model.h"

namespace virelo {

// Replaces wheels with what the file holds; empty when it cannot be read or holds nothing usable.
void LoadWheelsFile(const std::u16string& path, std::vector<Wheel>& wheels);
// Wheels of a parsed document, as LoadWheelsFile reads them.
void ReadWheelsDocument(const JsonValue& document, std::vector<Wheel>& wheels);
// One "actions" array as one wheel of at most 24 functions; an empty array adds no wheel.
void ParseActions(const JsonValue& array, const std::u16string& wheelName, std::vector<Wheel>& wheels);

}  // namespace virelo
