/*
 * Lays a parsed JSON document over the current engine settings, member by member. A member that is
 * absent or of the wrong kind leaves its field as it was, so a partial document changes only what
 * it names. Whichever way the settings were filled, the toggle key text is parsed last, so the
 * text and its parsed form end up in agreement.
 */
#include "engine/config/settings.h"

#include <algorithm>

#include "engine/config/key_names.h"
#include "engine/config/text.h"

namespace virelo {

namespace {

void TakeBool(const JsonValue& document, std::u16string_view key, bool& field) {
  const JsonValue* value = FindMember(document, key);
  if (value && value->kind() == JsonBool) field = value->boolean();
}

// Truncates first, then clamps to 0..high: with high 2000, 2500.7 becomes 2000 and -3 becomes 0.
void TakeNumber(const JsonValue& document, std::u16string_view key, int high, int& field) {
  const JsonValue* value = FindMember(document, key);
  if (value && value->kind() == JsonNumber) field = std::clamp(TruncateToInt32(value->number()), 0, high);
}

// With allowEmpty false an empty string counts as absent; this is how voiceModel keeps its earlier
// name.
void TakeString(const JsonValue& document, std::u16string_view key, bool allowEmpty, std::u16string& field) {
  const JsonValue* value = FindMember(document, key);
  if (value && value->kind() == JsonString && (allowEmpty || !value->text().empty())) field = value->text();
}

void ParseToggleKey(EngineSettings& settings) {
  settings.toggleKeyName = ParseKeyName(settings.toggleKey);
  // A mouse button cannot be the toggle key. The text is replaced along with the parsed form, so a
  // later load starts from x too.
  if (!settings.toggleKeyName.valid || settings.toggleKeyName.isMouse) {
    settings.toggleKey = std::u16string(u"x");
    settings.toggleKeyName = ParseKeyName(settings.toggleKey);
  }
}

}  // namespace

void ApplySettingsDocument(const JsonValue* document, EngineSettings& settings) {
  if (document == nullptr || document->kind() != JsonObject) {
    settings = EngineSettings{};
  } else {
    const JsonValue& d = *document;
    if (const JsonValue* color = FindMember(d, u"segmentColor"); color && color->kind() == JsonString) {
      ParseHexColor(color->text(), settings.segmentColor);
    }
    TakeString(d, u"toggleKey", true, settings.toggleKey);
    TakeNumber(d, u"sendDelay", 2000, settings.sendDelay);
    TakeNumber(d, u"keyHold", 1000, settings.keyHold);
    TakeBool(d, u"takeFocus", settings.takeFocus);
    TakeBool(d, u"wheelFollowsPointer", settings.wheelFollowsPointer);
    TakeBool(d, u"gazeEnabled", settings.gazeEnabled);
    TakeNumber(d, u"gazeDwell", 10000, settings.gazeDwell);
    TakeString(d, u"gazeDllPath", true, settings.gazeDllPath);
    TakeBool(d, u"voiceEnabled", settings.voiceEnabled);
    TakeBool(d, u"voiceGlobal", settings.voiceGlobal);
    TakeString(d, u"voiceModel", false, settings.voiceModel);
    TakeString(d, u"voiceDllPath", true, settings.voiceDllPath);
  }
  ParseToggleKey(settings);
}

}  // namespace virelo
