// Arbitrary bytes on the gaze helper's channel, either way, arriving in pieces of any size: the
// first byte picks the reader (even: the engine reading the helper's reports, odd: the helper
// reading the engine's request) and the piece sizes; the rest is the stream. Whatever decodes
// must encode back to the same frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/gaze/gaze_host_protocol.h"
#include "engine/platform/helper_frames.h"

namespace {

using namespace virelo;

void Check(bool holds) {
  if (!holds) std::abort();
}

std::string FrameBytes(const Frame& frame) {
  std::string bytes;
  AppendFrame(bytes, frame.kind, frame.payload);
  return bytes;
}

void TakeReport(const Frame& frame) {
  const std::optional<GazeHostEvent> event = DecodeGazeReport(frame);
  if (!event) return;
  std::string again;
  AppendGazeReport(again, *event);
  Check(again == FrameBytes(frame));
}

void TakeRequest(const Frame& frame) {
  const std::optional<GazeLibrarySearch> search = DecodeGazeStart(frame);
  if (!search) return;
  std::string again;
  AppendGazeStart(again, *search);
  FrameReader reader(kMaxGazeRequestBytes);
  Check(reader.Append(again));
  const std::optional<Frame> decoded = reader.Next();
  Check(decoded.has_value());
  const std::optional<GazeLibrarySearch> same = DecodeGazeStart(*decoded);
  Check(same && same->explicitPath == search->explicitPath && same->programFolder == search->programFolder &&
        same->fixedFolders == search->fixedFolders && same->fixedFolderOwner == search->fixedFolderOwner);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool engineReads = (data[0] & 1) == 0;
  const size_t piece = 1 + (data[0] >> 1);
  std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
  FrameReader reader(engineReads ? kMaxGazeReportBytes : kMaxGazeRequestBytes);
  while (!stream.empty() && !reader.Broken()) {
    const std::string_view next = stream.substr(0, piece);
    stream.remove_prefix(next.size());
    if (!reader.Append(next)) break;
    while (const std::optional<Frame> frame = reader.Next()) {
      Check(frame->payload.size() <= (engineReads ? kMaxGazeReportBytes : kMaxGazeRequestBytes));
      engineReads ? TakeReport(*frame) : TakeRequest(*frame);
    }
    // The reader never holds more than one frame and one piece.
    Check(reader.Pending() <= sizeof(FrameHeader) + kMaxGazeRequestBytes + piece);
  }
  return 0;
}
