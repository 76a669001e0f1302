/*
 * Finds the value by four forward searches, each going on from the last match; the returned view
 * points into the caller's buffer and is valid only as long as that.
 */
#include "engine/voice/result_text.h"

namespace virelo {

std::string_view ResultText(std::string_view result) {
  const size_t name = result.find("\"text\"");
  if (name == std::string_view::npos) return {};
  const size_t colon = result.find(':', name + 6);
  if (colon == std::string_view::npos) return {};
  const size_t open = result.find('"', colon);
  if (open == std::string_view::npos) return {};
  const size_t close = result.find('"', open + 1);
  if (close == std::string_view::npos) return {};
  return result.substr(open + 1, close - open - 1);
}

}  // namespace virelo
