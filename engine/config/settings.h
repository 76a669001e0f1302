#pragma once

#include <cstdint>
#include <string>

#include "engine/config/json.h"
#include "engine/config/model.h"

namespace virelo {

struct EngineSettings {
  uint32_t segmentColor = 0xDB9834;  // #3498DB as 0x00BBGGRR
  std::u16string toggleKey = u"x";
  KeyName toggleKeyName;  // parsed by the first load
  int sendDelay = 250;
  int keyHold = 60;
  bool takeFocus = false;
  // The virtual cursor is the real pointer, not held, so that tools that move it (head
  // trackers, on-screen pointers) steer the wheel.
  bool wheelFollowsPointer = false;
  bool gazeEnabled = true;
  int gazeDwell = 900;
  std::u16string gazeDllPath;
  bool voiceEnabled = true;
  bool voiceGlobal = true;
  std::u16string voiceModel = u"vosk-model-small-pl-0.22";
  std::u16string voiceDllPath;
};

// Takes every usable key of a config.json document over the current values; a document that
// is not an object restores the defaults. The toggle key is parsed either way.
void ApplySettingsDocument(const JsonValue* document, EngineSettings& settings);

}  // namespace virelo
