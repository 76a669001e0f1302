/*
 * Extracts wheels from JSON text in a single pass, without building the whole document.
 * ReadTopObject walks the outer members, ReadWheelElement and ReadFunctions build what may become
 * a wheel, and other values are skipped with only their syntax checked. ReadWheelsText puts the
 * result rules and cleanup around that pass, and LoadWheelsFile adds the file access.
 * ReadWheelsDocument and ParseActions apply the same choice of members to a parsed document, so a
 * change to that choice belongs in both ways of reading.
 */
#include "engine/config/wheels_file.h"

#include <new>
#include <string>

#include "engine/config/step_reader.h"
#include "engine/config/text.h"
#include "engine/platform/memory.h"

namespace virelo {

namespace {

// An "actions" array: its first 24 elements as functions, the rest only checked.
bool ReadFunctions(JsonCursor& cursor, std::vector<Action>& functions) {
  return ReadJsonArray(cursor, [&](JsonCursor& c) {
    if (functions.size() == kMaxWheelActions) return SkipJsonValue(c);
    JsonValue item;
    if (!ParseJsonValue(c, item)) return false;
    functions.push_back(ReadAction(item));
    return true;
  });
}

// One element of a "wheels" array; only an object with an "actions" array holds a wheel. Of a
// member named twice the first counts, as FindMember finds it.
bool ReadWheelElement(JsonCursor& cursor, std::vector<Wheel>& wheels) {
  if (PeekJsonValue(cursor) != u'{') return SkipJsonValue(cursor);
  Wheel wheel;
  bool nameSeen = false, actionsSeen = false;
  const bool read = ReadJsonObject(cursor, [&](std::u16string_view key, JsonCursor& c) {
    if (key == u"name" && !nameSeen) {
      // Marked before the kind is known: a first "name" that is a number leaves the wheel unnamed,
      // even if a string "name" follows.
      nameSeen = true;
      if (PeekJsonValue(c) == u'"') return ParseJsonString(c, wheel.name);
    } else if (key == u"actions" && !actionsSeen) {
      actionsSeen = true;
      if (PeekJsonValue(c) == u'[') return ReadFunctions(c, wheel.actions);
    }
    return SkipJsonValue(c);
  });
  // A wheel without functions is left out silently and the file still counts as read.
  if (read && !wheel.actions.empty()) wheels.push_back(std::move(wheel));
  return read;
}

// Members can come in either order, so wheels from "wheels" and from a top-level "actions" are
// gathered apart and the choice between them waits for the end of the object. The caller's list is
// assigned only on success.
WheelsFileResult ReadTopObject(JsonCursor& cursor, std::vector<Wheel>& wheels) {
  std::vector<Wheel> listed, bare;
  bool wheelsSeen = false, wheelsIsArray = false, actionsSeen = false, tooMany = false;
  const bool read = ReadJsonObject(cursor, [&](std::u16string_view key, JsonCursor& c) {
    if (key == u"wheels" && !wheelsSeen) {
      wheelsSeen = true;
      if (PeekJsonValue(c) == u'[') {
        wheelsIsArray = true;
        size_t count = 0;
        return ReadJsonArray(c, [&](JsonCursor& element) {
          // Counts elements, not usable wheels: the 1001st ends the reading even if the first
          // thousand held no functions.
          if (++count > kMaxWheelsPerFile) {
            tooMany = true;
            return false;
          }
          return ReadWheelElement(element, listed);
        });
      }
    } else if (key == u"actions" && !actionsSeen) {
      actionsSeen = true;
      if (PeekJsonValue(c) == u'[') {
        Wheel wheel;
        if (!ReadFunctions(c, wheel.actions)) return false;
        // This wheel has no name, since a top-level "name" is not read.
        if (!wheel.actions.empty()) bare.push_back(std::move(wheel));
        return true;
      }
    }
    return SkipJsonValue(c);
  });
  // Must be tested before read: stopping at the limit also makes the reading return false, and
  // would otherwise be reported as Unreadable.
  if (tooMany) return WheelsFileResult::TooManyWheels;
  if (!read) return WheelsFileResult::Unreadable;
  // When "wheels" is an array it alone counts, even if empty.
  wheels = std::move(wheelsIsArray ? listed : bare);
  return WheelsFileResult::Read;
}

}  // namespace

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
  // A "wheels" array shuts out a top-level "actions" even when it yields nothing; a "wheels" of
  // another kind does not.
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

WheelsFileResult ReadWheelsText(std::u16string_view text, std::vector<Wheel>& wheels) {
  wheels.clear();
  // The wheels of a file that leaves too little memory to hold them are not loaded at all.
  try {
    JsonCursor cursor{text, 0, 0};
    WheelsFileResult result = WheelsFileResult::Read;
    if (PeekJsonValue(cursor) == u'{') {
      result = ReadTopObject(cursor, wheels);
    } else if (!SkipJsonValue(cursor)) {
      result = WheelsFileResult::Unreadable;
    }
    if (result == WheelsFileResult::Read) {
      SkipJsonSpace(cursor);
      // Text after the first value refuses the whole file, as in "{} x".
      if (cursor.index < text.size()) result = WheelsFileResult::Unreadable;
    }
    // ReadTopObject may already have filled the list before trailing text was found.
    if (result != WheelsFileResult::Read) wheels.clear();
    return result;
  } catch (const std::bad_alloc&) {
    wheels.clear();
    return WheelsFileResult::Unreadable;
  }
}

WheelsFileResult LoadWheelsFile(const std::u16string& path, std::vector<Wheel>& wheels) {
  wheels.clear();
  // Stands when the file cannot be read, so that case needs no branch of its own.
  WheelsFileResult result = WheelsFileResult::Unreadable;
  {
    std::u16string text;
    if (ReadTextFile(path, text)) result = ReadWheelsText(text, wheels);
  }
  // The text, the old wheels and whatever a refused file built are freed by now.
  ReturnFreedMemory();
  return result;
}

std::u16string TooManyWheelsText(std::u16string_view path) {
  return u"Plik kół „" + std::u16string(path) + u"” zawiera więcej niż " +
         FromUtf8(std::to_string(kMaxWheelsPerFile)) +
         u" kół, a tyle wynosi górna granica. Plik nie został wczytany; obecne koła zostają.";
}

}  // namespace virelo
