#pragma once

#include <cstdint>
#include <cstring>

namespace virelo {

// Sixteen pixels looked at together, in the processor's vector registers: the scans of a whole
// picture pass over long stretches that all look alike.
inline constexpr int kBlockPixels = 16;

namespace blocks {
using Lanes = uint32_t __attribute__((vector_size(16)));
using Halves = uint64_t __attribute__((vector_size(16)));

inline Lanes Load(const uint32_t* pixels) {
  Lanes lanes;
  std::memcpy(&lanes, pixels, sizeof lanes);
  return lanes;
}

inline bool AnyBit(Lanes lanes) {
  const auto halves = reinterpret_cast<Halves>(lanes);
  return (halves[0] | halves[1]) != 0;
}
}  // namespace blocks

// Whether any of the sixteen pixels from pixels has a bit of mask.
inline bool BlockHasBits(const uint32_t* pixels, uint32_t mask) {
  using blocks::Load;
  return blocks::AnyBit((Load(pixels) | Load(pixels + 4) | Load(pixels + 8) | Load(pixels + 12)) & mask);
}

// Whether the sixteen pixels from pixels are all pixel.
inline bool BlockIsAll(const uint32_t* pixels, uint32_t pixel) {
  using blocks::Load;
  return !blocks::AnyBit((Load(pixels) ^ pixel) | (Load(pixels + 4) ^ pixel) | (Load(pixels + 8) ^ pixel) |
                         (Load(pixels + 12) ^ pixel));
}

}  // namespace virelo
