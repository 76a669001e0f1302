#include "engine/config/wheels_file.h"

#include <new>

#include "engine/config/step_reader.h"

namespace virelo {

void ParseActions(const JsonValue& array, const std::u16string& wheelName, std::vector<Wheel>& wheels) {
  Wheel wheel;
  wheel.name = wheelName;
  for (const JsonValue& item : array.items()) {
    if (wheel.actions.size() == kMaxWheelActions) break;
    wheel.actions.push_back(ReadAction(item));
  }
  if (!wheel.actions.empty()) wheels.push_back(std::move(wheel));
}

void ReadWheelsDocument(const JsonValue& document, std::vector<Wheel>& wheels) {
  wheels.clear();
  if (const JsonValue* list = FindMember(document, u"wheels"); list && list->kind() == JsonArray) {
    for (const JsonValue& element : list->items()) {
      const JsonValue* name = FindMember(element, u"name");
      const JsonValue* actions = FindMember(element, u"actions");
      if (actions && actions->kind() == JsonArray) {
        ParseActions(*actions, name && name->kind() == JsonString ? name->text() : std::u16string(), wheels);
      }
    }
    return;
  }
  if (const JsonValue* actions = FindMember(document, u"actions"); actions && actions->kind() == JsonArray) {
    ParseActions(*actions, {}, wheels);
  }
}

void LoadWheelsFile(const std::u16string& path, std::vector<Wheel>& wheels) {
  wheels.clear();
  std::u16string text;
  JsonValue document;
  if (!ReadTextFile(path, text) || !ParseJsonDocument(text, document)) return;
  // The wheels of a file that leaves too little memory to copy them are not loaded at all.
  try {
    ReadWheelsDocument(document, wheels);
  } catch (const std::bad_alloc&) {
    wheels.clear();
  }
}

}  // namespace virelo
