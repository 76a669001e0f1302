// Arbitrary bytes as the speech library's final result: the text taken from it lies within the
// result and holds no quote, and looking it up among the phrases never goes wrong.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/voice/dispatch.h"
#include "engine/voice/phrase_list.h"
#include "engine/voice/result_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace virelo;
  static const bool phrases = (RebuildPhraseList(), true);
  static_cast<void>(phrases);
  const std::string_view result(reinterpret_cast<const char*>(data), size);
  const std::string_view text = ResultText(result);
  if (!text.empty()) {
    if (text.data() < result.data() || text.data() + text.size() > result.data() + result.size()) std::abort();
    if (text.find('"') != std::string_view::npos) std::abort();
  }
  DispatchRecognisedText(text);
  return 0;
}
