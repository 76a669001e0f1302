/*
 * Writes settings, wheels and actions as JSON text. The text is nested by joining strings: a wheel
 * contains its list of actions and an action its list of steps, each list built by ListJson with
 * the formatter it is given. Texts from the model pass through QuoteString, so a quote inside a
 * name cannot end its string early.
 */
#include "tools/inspect/model_json.h"

#include <cstdio>

#include "tools/inspect/compact_json.h"

namespace virelo::inspect {

namespace {

const char* KindName(StepKind kind) {
  switch (kind) {
    case StepClick: return "click";
    case StepHold: return "hold";
    case StepRelease: return "release";
    case StepOpen: return "open";
  }
  // Reached only by a value outside the four kinds. The switch has no default, so a compiler can
  // warn when a new kind lacks a case.
  return "click";
}

const char* Bool(bool value) { return value ? "true" : "false"; }

std::string StepJson(const Step& step) {
  // Starts from a std::string because two character pointers cannot be joined with +. The key code
  // is decimal here, while InspectKey prints it in hexadecimal: 65 here is 0x41 there.
  return std::string("{\"kind\":\"") + KindName(step.kind) + "\",\"vk\":" + std::to_string(step.key.vk) +
         ",\"extended\":" + Bool(step.key.extended) + ",\"mouse\":" + Bool(step.key.isMouse) +
         ",\"button\":" + std::to_string(step.key.button) + ",\"key\":" + QuoteString(step.key.text) +
         ",\"value\":" + std::to_string(step.value) + ",\"target\":" + QuoteString(step.target) + "}";
}

template <typename Item, typename Format>
std::string ListJson(const std::vector<Item>& items, Format format) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    out += format(items[i]);
  }
  return out + "]";
}

std::string WheelJson(const Wheel& wheel) {
  return "{\"name\":" + QuoteString(wheel.name) + ",\"actions\":" + ActionListJson(wheel.actions) + "}";
}

}  // namespace

std::string ColorJson(uint32_t color) {
  char text[16];
  // Red is in the lowest byte and blue in the third: 0x52B2F5 becomes "#F5B252". The top byte is
  // dropped, and the quotes are part of the result.
  std::snprintf(text, sizeof text, "\"#%02X%02X%02X\"", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  return text;
}

// An action without a colour of its own gets null, since 0 would read as black; color is looked at
// only when hasColor is set.
std::string ActionJson(const Action& action) {
  return "{\"name\":" + QuoteString(action.name) + ",\"delay\":" + std::to_string(action.delay) +
         ",\"color\":" + (action.hasColor ? ColorJson(action.color) : std::string("null")) +
         ",\"icon\":" + QuoteString(action.icon) + ",\"voice\":" + QuoteString(action.voice) +
         ",\"steps\":" + ListJson(action.steps, StepJson) + "}";
}

std::string WheelListJson(const std::vector<Wheel>& wheels) { return ListJson(wheels, WheelJson); }

std::string ActionListJson(const std::vector<Action>& actions) { return ListJson(actions, ActionJson); }

// The toggle key appears twice, as its text and as the key code held in toggleKeyName, so the two
// can be compared.
std::string SettingsJson(const EngineSettings& s) {
  return "{\"segmentColor\":" + ColorJson(s.segmentColor) + ",\"toggleKey\":" + QuoteString(s.toggleKey) +
         ",\"toggleVk\":" + std::to_string(s.toggleKeyName.vk) + ",\"sendDelay\":" + std::to_string(s.sendDelay) +
         ",\"keyHold\":" + std::to_string(s.keyHold) + ",\"takeFocus\":" + Bool(s.takeFocus) +
         ",\"gazeEnabled\":" + Bool(s.gazeEnabled) + ",\"gazeDwell\":" + std::to_string(s.gazeDwell) +
         ",\"gazeDllPath\":" + QuoteString(s.gazeDllPath) + ",\"voiceEnabled\":" + Bool(s.voiceEnabled) +
         ",\"voiceGlobal\":" + Bool(s.voiceGlobal) + ",\"voiceModel\":" + QuoteString(s.voiceModel) +
         ",\"voiceDllPath\":" + QuoteString(s.voiceDllPath) + "}";
}

}  // namespace virelo::inspect
