#pragma once

#include <string>

namespace virelo::test {

void WriteFile(const std::string& path, const std::string& bytes);
// The whole file, or "<missing>" when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace virelo::test
