#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace virelo {

enum JsonKind : int { JsonNull = 0, JsonBool = 1, JsonNumber = 2, JsonString = 3, JsonArray = 4, JsonObject = 5 };

struct JsonMember;

// One value of the tree, in 16 bytes: files are outside input, and a large array of small values
// should cost little more than its text. Strings, arrays and objects keep their contents on the
// heap (nothing for an empty one); asking a value for what its kind does not hold gives nothing.
class JsonValue {
 public:
  JsonValue() = default;
  static JsonValue Bool(bool boolean);
  static JsonValue Number(double number);
  static JsonValue String(std::u16string text);
  static JsonValue Array(std::vector<JsonValue> items);
  static JsonValue Object(std::vector<JsonMember> members);

  JsonKind kind() const { return static_cast<JsonKind>(content_.index()); }
  bool boolean() const;
  double number() const;
  const std::u16string& text() const;
  const std::vector<JsonValue>& items() const;
  const std::vector<JsonMember>& members() const;

 private:
  // The alternatives are in the order of JsonKind.
  std::variant<std::monostate, bool, double, std::unique_ptr<std::u16string>, std::unique_ptr<std::vector<JsonValue>>,
               std::unique_ptr<std::vector<JsonMember>>>
      content_;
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

// The largest JSON file read; anything larger counts as unreadable.
inline constexpr size_t kMaxJsonFileBytes = 16 * 1024 * 1024;

// False when the file cannot be read: missing, not a regular file, larger than kMaxJsonFileBytes.
bool ReadTextFile(const std::u16string& path, std::u16string& text);
bool ParseJsonValue(JsonCursor& cursor, JsonValue& value);
// Reading piece by piece, for a file whose meaning is a small part of its size: what is not kept
// is only checked, never built. Each fails (false) where ParseJsonValue would.
void SkipJsonSpace(JsonCursor& cursor);
// The kind the value after any space will have: '{', '[', '"', or 0 for the others.
char16_t PeekJsonValue(JsonCursor& cursor);
bool ParseJsonString(JsonCursor& cursor, std::u16string& text);
bool SkipJsonValue(JsonCursor& cursor);
// The array or object at the cursor, one element or member at a time; each callback reads or
// skips exactly one value and may stop the reading by returning false.
bool ReadJsonArray(JsonCursor& cursor, const std::function<bool(JsonCursor&)>& onItem);
bool ReadJsonObject(JsonCursor& cursor, const std::function<bool(std::u16string_view key, JsonCursor&)>& onMember);
bool ParseJsonDocument(std::u16string_view text, JsonValue& value);
const JsonValue* FindMember(const JsonValue& object, std::u16string_view key);

}  // namespace virelo
