#pragma once

#include <string>
#include <string_view>

namespace virelo {

// What a save that was cut short leaves: the engine's ".virelo-XXXXXX" beside the file it
// writes, and the panel's "NAME.json.XXXXXX" beside the file it replaces.
bool IsSaveTemporaryName(std::u16string_view name);
// A temporary of ours changed more than a minute ago belongs to no save still going on.
void RemoveStaleTemporaries(const std::u16string& folder);

}  // namespace virelo
