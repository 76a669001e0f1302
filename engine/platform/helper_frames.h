#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace virelo {

// Every message between the engine and a helper program of ours, either way: this header, then
// size bytes. What kind means is the helper's own protocol.
struct FrameHeader {
  uint32_t call;
  uint32_t size;
};

struct Frame {
  uint32_t kind;
  std::string_view payload;  // valid until the reader is next appended to
};

void AppendFrame(std::string& out, uint32_t kind, std::string_view payload = {});

// Takes the channel's bytes as they come, in pieces of any size, and hands out whole frames. A
// frame that declares more than the limit is a fault of the sender: the reader stays broken.
class FrameReader {
 public:
  explicit FrameReader(uint32_t maxPayload) : maxPayload_(maxPayload) {}
  // False once the sender broke the framing.
  bool Append(std::string_view bytes);
  // The next whole frame, if one has arrived.
  std::optional<Frame> Next();
  bool Broken() const { return broken_; }
  // Bytes received but not yet handed out.
  size_t Pending() const { return buffer_.size() - start_; }

 private:
  uint32_t maxPayload_;
  std::string buffer_;
  size_t start_ = 0;
  bool broken_ = false;
};

}  // namespace virelo
