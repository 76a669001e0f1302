#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace virelo {

inline constexpr size_t kDeviceUrlBufferSize = 256;

// The URL receiver: the first URL reported fills the empty buffer (userData, 256 bytes), at most
// 255 characters and a terminator; later ones are ignored.
void ReceiveDeviceUrl(const char* url, void* userData);

struct GazeUnits {
  int32_t x, y;
};

// A valid point of the vendor's record (validity at byte 8, x and y as floats at 12 and 16) in
// gaze units; nothing for an invalid one.
std::optional<GazeUnits> ReadGazePoint(const void* gazePoint);

}  // namespace virelo
