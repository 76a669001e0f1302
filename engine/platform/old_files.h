#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace virelo {

// Removes the regular files directly in folder (never links, folders or anything else) whose
// names match, that belong to this user and were last changed at least minAgeSeconds ago.
void RemoveOwnOldFiles(const std::u16string& folder, const std::function<bool(std::u16string_view name)>& matches,
                       int64_t minAgeSeconds);

}  // namespace virelo
