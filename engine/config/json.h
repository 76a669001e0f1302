#pragma once

#include <string>
#include <vector>

namespace virelo {

enum JsonKind : int { JsonNull = 0, JsonBool = 1, JsonNumber = 2, JsonString = 3, JsonArray = 4, JsonObject = 5 };

struct JsonMember;

struct JsonValue {
  JsonKind kind = JsonNull;
  bool boolean = false;
  double number = 0;
  std::u16string text;
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;
};

struct JsonMember {
  std::u16string key;
  JsonValue value;
};

struct JsonCursor {
  std::u16string_view text;
  size_t index = 0;
  // Guards the recursion against hostile nesting; the program's own files nest five levels.
  int depth = 0;
};

inline constexpr int kMaxJsonDepth = 512;

bool ReadTextFile(const std::u16string& path, std::u16string& text);
bool ParseJsonValue(JsonCursor& cursor, JsonValue& value);
bool ParseJsonDocument(std::u16string_view text, JsonValue& value);
const JsonValue* FindMember(const JsonValue& object, std::u16string_view key);

}  // namespace virelo
