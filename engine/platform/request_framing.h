#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace virelo {

// The request socket's framing, all numbers 32-bit little-endian:
//   request: kind, number, length, then length bytes of data (at most kMaxRequestBytes)
//   answer:  length, then length bytes of UTF-8 text
// A request arrives in pieces of any size; the reader takes what belongs to it and no more.
class RequestReader {
 public:
  enum class State { Incomplete, Complete, TooLarge };

  // The bytes of input the request takes (the rest is not its own); the state after them.
  size_t Feed(std::string_view input);
  State state() const { return state_; }
  // How many more bytes the request needs now, at most; 0 unless Incomplete.
  size_t Wanted() const;
  // Nothing received yet.
  bool Empty() const { return !headerRead_ && received_.empty(); }

  uint32_t kind() const { return kind_; }
  uint32_t number() const { return number_; }
  const std::string& data() const { return received_; }

 private:
  State state_ = State::Incomplete;
  bool headerRead_ = false;
  uint32_t kind_ = 0, number_ = 0, length_ = 0;
  std::string received_;
};

std::string RequestFrame(uint32_t kind, uint32_t number, std::string_view data);
std::string AnswerFrame(std::string_view text);
// The length an answer's first four bytes announce.
uint32_t AnnouncedLength(std::string_view fourBytes);

}  // namespace virelo
