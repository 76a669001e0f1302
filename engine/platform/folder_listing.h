#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace virelo {

// The names of the folders directly inside folder, in name order. Links to folders are left
// out, so a walk over them can never loop; so are "." and "..".
std::vector<std::u16string> SubfolderNames(const std::u16string& folder);
// Whether path is a folder owned by that user and not writable by others, so that nobody else
// can have placed code in it.
bool FolderIsProtected(const std::u16string& path, uint32_t owner);

}  // namespace virelo
