/*
 * Turns JSON values into steps and actions, dropping what cannot be used instead of failing.
 * ReadAction gathers the fields of an action and gets its steps either from ReadStep, for the long
 * form, or from the shorthand, which makes one click per key. Both ways resolve keys through
 * ParseStepKey. A step with an unusable key disappears, but its action stays, possibly with no
 * steps at all.
 */
#include "engine/config/step_reader.h"

#include <algorithm>
#include <string>

#include "engine/config/key_names.h"
#include "engine/config/text.h"

namespace virelo {

namespace {

// Expects text already in lower case. An unlisted word means a click, so a misspelt action still
// yields a step.
StepKind KindOfActionText(const std::u16string& lower) {
  if (lower == u"click" || lower == u"klik") return StepClick;
  if (lower == u"hold" || lower == u"przytrzymaj") return StepHold;
  if (lower == u"release" || lower == u"pusc" || lower == u"puść") return StepRelease;
  return StepClick;
}

// A click of 0 becomes 1 and one of 500 becomes 100; a hold of -5 becomes 0. A release has no
// upper limit.
int LimitStepValue(StepKind kind, int value) {
  value = std::max(value, 0);
  if (kind == StepClick) return std::clamp(value, 1, 100);
  if (kind == StepHold) return std::min(value, 60000);
  return value;
}

// Serves both "keys" and "key", so either may hold a single key or an array of them. Unusable keys
// are left out and the rest keep their order.
void AppendShorthandKeys(const JsonValue& member, std::vector<Step>& steps) {
  const auto appendClick = [&steps](const JsonValue& keyValue) {
    KeyName key = ParseStepKey(keyValue);
    if (key.valid) steps.push_back(Step{std::move(key), StepClick, 1, {}});
  };
  if (member.kind() == JsonArray) {
    for (const JsonValue& item : member.items()) appendClick(item);
  } else {
    appendClick(member);
  }
}

}  // namespace

KeyName ParseStepKey(const JsonValue& value) {
  if (value.kind() == JsonString) return ParseKeyName(value.text());
  // A key may be written as a bare number: 5 and 5.9 both go to the parser as the text "5".
  if (value.kind() == JsonNumber) {
    const std::string digits = std::to_string(TruncateToInt32(value.number()));
    return ParseKeyName(std::u16string(digits.begin(), digits.end()));
  }
  return ParseKeyName(u"");
}

std::optional<Step> ReadStep(const JsonValue& value) {
  if (value.kind() != JsonObject) return std::nullopt;
  // An "open" member settles the step alone: an empty or non-string target drops it, even if a
  // usable "key" stands beside it. The key of an open step stays invalid, so code using steps must
  // look at kind before key.
  if (const JsonValue* open = FindMember(value, u"open")) {
    if (open->kind() != JsonString || open->text().empty()) return std::nullopt;
    Step step;
    step.kind = StepOpen;
    step.value = 1;
    step.target = open->text();
    return step;
  }
  Step step;
  if (const JsonValue* key = FindMember(value, u"key")) step.key = ParseStepKey(*key);
  const JsonValue* action = FindMember(value, u"action");
  step.kind = KindOfActionText(LowerCase(action && action->kind() == JsonString ? action->text() : u"click"));
  step.value = step.kind == StepClick ? 1 : 0;
  const JsonValue* number = FindMember(value, u"value");
  if (number && number->kind() == JsonNumber) {
    step.value = LimitStepValue(step.kind, TruncateToInt32(number->number()));
  }
  if (!step.key.valid) return std::nullopt;
  return step;
}

Action ReadAction(const JsonValue& value) {
  Action action;
  if (value.kind() != JsonObject) return action;
  if (const JsonValue* name = FindMember(value, u"name"); name && name->kind() == JsonString) {
    action.name = name->text();
  }
  // The first member present of "steps", "keys" and "key" wins, even if it is unusable: a "steps"
  // that is not an array hides "key" and leaves the action without steps.
  if (const JsonValue* steps = FindMember(value, u"steps")) {
    if (steps->kind() == JsonArray) {
      for (const JsonValue& item : steps->items()) {
        if (std::optional<Step> step = ReadStep(item)) action.steps.push_back(std::move(*step));
      }
    }
  } else if (const JsonValue* keys = FindMember(value, u"keys")) {
    AppendShorthandKeys(*keys, action.steps);
  } else if (const JsonValue* key = FindMember(value, u"key")) {
    AppendShorthandKeys(*key, action.steps);
  }
  if (const JsonValue* delay = FindMember(value, u"delay"); delay && delay->kind() == JsonNumber) {
    action.delay = std::clamp(TruncateToInt32(delay->number()), 0, 2000);
  }
  if (const JsonValue* color = FindMember(value, u"color"); color && color->kind() == JsonString) {
    // hasColor is what tells a configured black, which is 0, from no colour, since color is also 0
    // when the text is refused.
    action.hasColor = ParseHexColor(color->text(), action.color);
  }
  if (const JsonValue* icon = FindMember(value, u"icon"); icon && icon->kind() == JsonString) {
    action.icon = icon->text();
  }
  if (const JsonValue* voice = FindMember(value, u"voice"); voice && voice->kind() == JsonString) {
    action.voice = voice->text();
  }
  return action;
}

}  // namespace virelo
