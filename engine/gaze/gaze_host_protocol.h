#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/gaze/gaze_library.h"
#include "engine/platform/helper_frames.h"

namespace virelo {

// What the engine and virelo-gaze-host say to each other, in frames of helper_frames.h. The engine
// sends one request, Start; closing the channel asks the host to stop. The host reports as it
// goes, and ends on its own after a final status (no library, no tracker, an initialisation error).
enum class GazeRequest : uint32_t {
  // Payload: the owner a fixed folder must have (32 bits), then the explicit path, the program
  // folder and each fixed folder, UTF-8, each ended by a zero byte.
  Start = 1,
};

enum class GazeReport : uint32_t {
  // Payload: a status code (32 bits) other than off and searching.
  Status = 1,
  // The library loaded with all it needs and its API was created. No payload.
  LibraryReady = 2,
  // Payload: the latest valid point, x and y in gaze units (two 32-bit numbers).
  Point = 3,
  // The library's wait returned, or the host rests between tries. No payload.
  Alive = 4,
};

inline constexpr uint32_t kMaxGazeRequestBytes = 64u << 10;
inline constexpr uint32_t kMaxGazeReportBytes = 8;

// Gaze units as the fields hold them: a fraction of the display times 10000, the library's
// numbers held to [-1, 2] of it.
inline constexpr int32_t kLowestGazeUnits = -10000, kHighestGazeUnits = 20000;

void AppendGazeStart(std::string& out, const GazeLibrarySearch& search);
// The search a Start request asks for; nothing when the frame is not one.
std::optional<GazeLibrarySearch> DecodeGazeStart(const Frame& frame);

struct GazeHostEvent {
  GazeReport kind;
  int32_t status = 0;  // for Status
  int32_t x = 0, y = 0;  // for Point
};

void AppendGazeReport(std::string& out, const GazeHostEvent& event);
// The event a frame from the host holds; nothing when it holds none (a faulty host).
std::optional<GazeHostEvent> DecodeGazeReport(const Frame& frame);

}  // namespace virelo
