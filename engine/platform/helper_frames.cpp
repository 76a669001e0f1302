#include "engine/platform/helper_frames.h"

#include <cstring>

namespace virelo {

void AppendFrame(std::string& out, uint32_t kind, std::string_view payload) {
  const FrameHeader header{kind, static_cast<uint32_t>(payload.size())};
  out.append(reinterpret_cast<const char*>(&header), sizeof header);
  out.append(payload);
}

bool FrameReader::Append(std::string_view bytes) {
  if (broken_) return false;
  // What was handed out is dropped before more comes: a caller that takes every frame after each
  // append keeps the buffer below one frame and one piece.
  buffer_.erase(0, start_);
  start_ = 0;
  buffer_.append(bytes);
  return true;
}

std::optional<Frame> FrameReader::Next() {
  if (broken_ || Pending() < sizeof(FrameHeader)) return std::nullopt;
  FrameHeader header;
  std::memcpy(&header, buffer_.data() + start_, sizeof header);
  if (header.size > maxPayload_) {
    broken_ = true;
    return std::nullopt;
  }
  if (Pending() - sizeof header < header.size) return std::nullopt;
  const Frame frame{header.call, std::string_view(buffer_).substr(start_ + sizeof header, header.size)};
  start_ += sizeof header + header.size;
  return frame;
}

}  // namespace virelo
