// Arbitrary bytes as a file the engine reads: decoding, parsing, then reading the document as
// settings, as a wheels file and as loose functions and steps. The wheels reader that works on
// the text must agree with the reading of the whole tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
  std::vector<Wheel> streamed;
  const WheelsFileResult result = ReadWheelsText(text, streamed);
  if (!ParseJsonDocument(text, document)) {
    if (result == WheelsFileResult::Read) std::abort();
    return 0;
  }
  EngineSettings settings;
  ApplySettingsDocument(&document, settings);
  std::vector<Wheel> wheels;
  ReadWheelsDocument(document, wheels);
  if (result == WheelsFileResult::Unreadable) std::abort();
  if (result == WheelsFileResult::Read) {
    if (streamed.size() != wheels.size()) std::abort();
    for (size_t i = 0; i < wheels.size(); ++i) {
      if (streamed[i].name != wheels[i].name || streamed[i].actions.size() != wheels[i].actions.size()) std::abort();
      for (size_t j = 0; j < wheels[i].actions.size(); ++j) {
        const Action &a = streamed[i].actions[j], &b = wheels[i].actions[j];
        if (a.name != b.name || a.voice != b.voice || a.steps.size() != b.steps.size() || a.delay != b.delay) std::abort();
      }
    }
  }
  for (const JsonValue& item : document.items()) ReadStep(item);
  return 0;
}
