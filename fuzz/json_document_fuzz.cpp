// Arbitrary bytes as a file the engine reads: decoding, parsing, and reading functions and steps.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/config/json.h"
#include "engine/config/step_reader.h"
#include "engine/config/text.h"
#include "engine/platform/keyboard_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace virelo;
  SetCurrentKeyboardLayout(&UsKeyboardLayout());
  const std::u16string text = FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  JsonValue document;
  if (!ParseJsonDocument(text, document)) return 0;
  ReadAction(document);
  for (const JsonValue& item : document.items) ReadAction(item);
  for (const JsonMember& member : document.members) {
    ReadAction(member.value);
    for (const JsonValue& item : member.value.items) ReadAction(item);
  }
  return 0;
}
