/*
 * Turns what the tracker library hands to its callbacks, a C string and a raw record, into a
 * bounded URL and integer gaze units. No state is kept here: whether a URL was already taken is
 * read from the caller's buffer.
 */
#include "engine/gaze/gaze_receivers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/gaze/gaze_host_protocol.h"

namespace virelo {

namespace {

constexpr int kValid = 1;
constexpr size_t kValidityOffset = 8, kXOffset = 12, kYOffset = 16;
// The library's numbers are outside input: far off-screen points are held to a range whose
// conversion stays defined.
constexpr float kLowest = kLowestGazeUnits / 10000.0f, kHighest = kHighestGazeUnits / 10000.0f;

// std::clamp lets a NaN through, so the caller checks isfinite first. The cast drops the fraction:
// 0.51239 becomes 5123.
int32_t ToGazeUnits(float fraction) { return static_cast<int32_t>(std::clamp(fraction, kLowest, kHighest) * 10000.0f); }

}  // namespace

void ReceiveDeviceUrl(const char* url, void* userData) {
  char* buffer = static_cast<char*>(userData);
  if (buffer == nullptr || url == nullptr || buffer[0] != '\0') return;
  const size_t length = strnlen(url, kDeviceUrlBufferSize - 1);
  std::memcpy(buffer, url, length);
  buffer[length] = '\0';
}

std::optional<GazeUnits> ReadGazePoint(const void* gazePoint) {
  if (gazePoint == nullptr) return std::nullopt;
  const auto* bytes = static_cast<const unsigned char*>(gazePoint);
  int32_t validity;
  float x, y;
  // Copied byte by byte, as the record's address promises no alignment.
  std::memcpy(&validity, bytes + kValidityOffset, sizeof validity);
  std::memcpy(&x, bytes + kXOffset, sizeof x);
  std::memcpy(&y, bytes + kYOffset, sizeof y);
  if (validity != kValid || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  return GazeUnits{ToGazeUnits(x), ToGazeUnits(y)};
}

}  // namespace virelo
