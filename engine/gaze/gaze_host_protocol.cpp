/*
 * Packs gaze requests and reports into frame payloads and unpacks them again. The append functions
 * build a payload and give it to AppendFrame; the decode functions check kind and size before
 * reading a number, and return nothing for a malformed frame. The order of fields is fixed only by
 * this code, so each append function and its decoder must change together.
 */
#include "engine/gaze/gaze_host_protocol.h"

#include <cstring>

#include "engine/config/text.h"
#include "engine/core/status.h"

namespace virelo {

namespace {

// Written in the machine's own byte order, which NumberAt expects too.
void AppendNumber(std::string& out, int32_t value) { out.append(reinterpret_cast<const char*>(&value), sizeof value); }

// The caller must have checked that four bytes follow offset. Copying them avoids an unaligned
// read.
int32_t NumberAt(std::string_view bytes, size_t offset) {
  int32_t value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// The zero byte is the only separator, so the text itself must not hold one.
void AppendText(std::string& out, const std::u16string& text) {
  out += ToUtf8(text);
  out += '\0';
}

bool InGazeRange(int32_t units) { return units >= kLowestGazeUnits && units <= kHighestGazeUnits; }

}  // namespace

void AppendGazeStart(std::string& out, const GazeLibrarySearch& search) {
  std::string payload;
  AppendNumber(payload, static_cast<int32_t>(search.fixedFolderOwner));
  AppendText(payload, search.explicitPath);
  AppendText(payload, search.programFolder);
  for (const std::u16string& folder : search.fixedFolders) AppendText(payload, folder);
  AppendFrame(out, static_cast<uint32_t>(GazeRequest::Start), payload);
}

std::optional<GazeLibrarySearch> DecodeGazeStart(const Frame& frame) {
  const std::string_view payload = frame.payload;
  if (frame.kind != static_cast<uint32_t>(GazeRequest::Start) || payload.size() < sizeof(int32_t) ||
      payload.size() > kMaxGazeRequestBytes) {
    return std::nullopt;
  }
  GazeLibrarySearch search;
  search.fixedFolderOwner = static_cast<uint32_t>(NumberAt(payload, 0));
  // A new search starts with the default vendor folders; without this the folders sent would be
  // added to those.
  search.fixedFolders.clear();
  std::string_view rest = payload.substr(sizeof(int32_t));
  // Guarantees that each find below succeeds. Without a final zero, end would be npos, end + 1
  // would wrap to 0 and the loop would never finish.
  if (!rest.empty() && rest.back() != '\0') return std::nullopt;
  int index = 0;
  while (!rest.empty()) {
    const size_t end = rest.find('\0');
    std::u16string text = FromUtf8(rest.substr(0, end));
    rest.remove_prefix(end + 1);
    // Position alone tells the texts apart, so empty ones count: a lone zero byte followed by
    // "/opt" and a zero gives an empty explicitPath and "/opt" as programFolder.
    if (index == 0) {
      search.explicitPath = std::move(text);
    } else if (index == 1) {
      search.programFolder = std::move(text);
    } else {
      search.fixedFolders.push_back(std::move(text));
    }
    ++index;
  }
  // Both leading texts must be present, even if empty; having no fixed folders is fine.
  if (index < 2) return std::nullopt;
  return search;
}

void AppendGazeReport(std::string& out, const GazeHostEvent& event) {
  std::string payload;
  if (event.kind == GazeReport::Status) AppendNumber(payload, event.status);
  if (event.kind == GazeReport::Point) {
    AppendNumber(payload, event.x);
    AppendNumber(payload, event.y);
  }
  AppendFrame(out, static_cast<uint32_t>(event.kind), payload);
}

std::optional<GazeHostEvent> DecodeGazeReport(const Frame& frame) {
  // The cast can yield a value with no enumerator. No case matches it, and it ends at the last
  // return.
  GazeHostEvent event{static_cast<GazeReport>(frame.kind)};
  switch (event.kind) {
    case GazeReport::Status:
      if (frame.payload.size() != sizeof(int32_t)) return std::nullopt;
      event.status = NumberAt(frame.payload, 0);
      if (event.status != GazeNoLibrary && event.status != GazeNoDevice && event.status != GazeActive &&
          event.status != GazeInitError) {
        return std::nullopt;
      }
      return event;
    case GazeReport::Point:
      if (frame.payload.size() != 2 * sizeof(int32_t)) return std::nullopt;
      event.x = NumberAt(frame.payload, 0);
      event.y = NumberAt(frame.payload, sizeof(int32_t));
      // Both limits are included: 20000 passes, while 20001 in either coordinate rejects the whole
      // point.
      if (!InGazeRange(event.x) || !InGazeRange(event.y)) return std::nullopt;
      return event;
    case GazeReport::LibraryReady:
    case GazeReport::Alive:
      if (!frame.payload.empty()) return std::nullopt;
      return event;
  }
  return std::nullopt;
}

}  // namespace virelo
