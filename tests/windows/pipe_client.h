#pragma once

#include <cstdint>
#include <string>

namespace virelo::test {

struct RawAnswer {
  bool answered = false;
  std::string text;
};

// One request on the engine's pipe as a client might send it, the header cut to headerBytes
// (12 is the whole header); the answer, if one comes within 5 s.
RawAnswer RawRequest(uint32_t kind, uint32_t length, const std::string& data, size_t headerBytes = 12);

}  // namespace virelo::test
