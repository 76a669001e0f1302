#pragma once

#include <cstddef>

namespace virelo {

inline constexpr size_t kDeviceUrlBufferSize = 256;

// The URL receiver: the first URL reported fills the empty buffer (userData, 256 bytes), at most
// 255 characters and a terminator; later ones are ignored.
void ReceiveDeviceUrl(const char* url, void* userData);

// The gaze callback: a valid point of the vendor's record (validity at byte 8, x and y as floats
// at 12 and 16) becomes the engine's latest gaze point.
void ReceiveGazePoint(const void* gazePoint, void* userData);

}  // namespace virelo
