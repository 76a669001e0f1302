// Arbitrary bytes as a file the engine reads: decoding, parsing, then reading the document as
// settings, as a wheels file and as loose functions and steps.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/config/json.h"
#include "engine/config/settings.h"
#include "engine/config/step_reader.h"
#include "engine/config/text.h"
#include "engine/config/wheels_file.h"
#include "engine/platform/keyboard_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace virelo;
  SetCurrentKeyboardLayout(&UsKeyboardLayout());
  const std::u16string text = FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  JsonValue document;
  if (!ParseJsonDocument(text, document)) return 0;
  EngineSettings settings;
  ApplySettingsDocument(&document, settings);
  std::vector<Wheel> wheels;
  ReadWheelsDocument(document, wheels);
  for (const JsonValue& item : document.items()) ReadStep(item);
  return 0;
}
