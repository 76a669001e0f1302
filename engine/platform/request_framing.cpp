/*
 * Packs requests and answers into length-prefixed bytes and unpacks a request that arrives in
 * pieces. Feed gathers the header and then the data in the same buffer, emptying it between the
 * two, and Wanted tells it how much the current part still lacks.
 */
#include "engine/platform/request_framing.h"

#include <algorithm>

#include "engine/platform/request_socket.h"

namespace virelo {

namespace {

constexpr size_t kHeaderBytes = 12;

uint32_t ReadNumber(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  // Goes from the highest byte down: 2C 01 00 00 gives 0x012C, which is 300. Without the cast, a
  // char above 0x7F could be sign-extended and spoil the upper bits.
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

void AppendNumber(std::string& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
}

}  // namespace

size_t RequestReader::Wanted() const {
  if (state_ != State::Incomplete) return 0;
  return (headerRead_ ? length_ : kHeaderBytes) - received_.size();
}

size_t RequestReader::Feed(std::string_view input) {
  size_t taken = 0;
  while (state_ == State::Incomplete) {
    const size_t wanted = Wanted();
    if (wanted > 0) {
      if (taken == input.size()) break;
      const size_t piece = std::min(wanted, input.size() - taken);
      received_.append(input.substr(taken, piece));
      taken += piece;
      continue;
    }
    // Reached without needing more input, so a request of length 0 completes in the same call as
    // its header.
    if (headerRead_) {
      state_ = State::Complete;
      break;
    }
    kind_ = ReadNumber(received_, 0);
    number_ = ReadNumber(received_, 4);
    length_ = ReadNumber(received_, 8);
    received_.clear();
    // Checked before reserving, so an announced length over the limit never causes an allocation.
    if (length_ > kMaxRequestBytes) {
      state_ = State::TooLarge;
      break;
    }
    headerRead_ = true;
    received_.reserve(length_);
  }
  return taken;
}

std::string RequestFrame(uint32_t kind, uint32_t number, std::string_view data) {
  std::string frame;
  AppendNumber(frame, kind);
  AppendNumber(frame, number);
  AppendNumber(frame, static_cast<uint32_t>(data.size()));
  frame += data;
  return frame;
}

std::string AnswerFrame(std::string_view text) {
  std::string frame;
  AppendNumber(frame, static_cast<uint32_t>(text.size()));
  frame += text;
  return frame;
}

uint32_t AnnouncedLength(std::string_view fourBytes) { return fourBytes.size() < 4 ? 0 : ReadNumber(fourBytes, 0); }

}  // namespace virelo
