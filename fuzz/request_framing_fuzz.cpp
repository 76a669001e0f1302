// Arbitrary bytes as a client sends them to the request socket, arriving in pieces of arbitrary
// sizes: the reader takes exactly one request's bytes, however they are cut, and never more
// data than the limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/platform/request_framing.h"
#include "engine/platform/request_socket.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

uint32_t NumberAt(std::string_view bytes, size_t at) { return virelo::AnnouncedLength(bytes.substr(at, 4)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace virelo;
  if (size == 0) return 0;
  // The first byte picks how the rest is cut.
  const size_t step = data[0] % 17 + 1;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  RequestReader whole;
  const size_t takenWhole = whole.Feed(input);
  RequestReader pieces;
  size_t taken = 0;
  for (size_t at = 0; at < input.size() && pieces.state() == RequestReader::State::Incomplete; at += step) {
    const std::string_view piece = input.substr(at, step);
    const size_t used = pieces.Feed(piece);
    Check(used <= piece.size());
    taken += used;
    if (used < piece.size()) break;
  }
  Check(taken == takenWhole && pieces.state() == whole.state() && pieces.data() == whole.data());

  switch (whole.state()) {
    case RequestReader::State::Incomplete:
      Check(takenWhole == input.size() && whole.Wanted() > 0);
      break;
    case RequestReader::State::TooLarge:
      Check(takenWhole == 12 && NumberAt(input, 8) > kMaxRequestBytes);
      break;
    case RequestReader::State::Complete: {
      const uint32_t length = NumberAt(input, 8);
      Check(length <= kMaxRequestBytes && takenWhole == 12 + length);
      Check(whole.kind() == NumberAt(input, 0) && whole.number() == NumberAt(input, 4));
      Check(whole.data() == input.substr(12, length));
      // What a client frames is read back as it was.
      RequestReader again;
      const std::string frame = RequestFrame(whole.kind(), whole.number(), whole.data());
      Check(again.Feed(frame) == frame.size() && again.state() == RequestReader::State::Complete &&
            again.data() == whole.data());
      break;
    }
  }
  const std::string answer = AnswerFrame(input);
  Check(AnnouncedLength(answer) == input.size() && answer.substr(4) == input);
  return 0;
}
