/*
 * Reads JSON text in two ways over one cursor: ParseJsonValue builds a tree of JsonValue, while
 * ReadJsonArray, ReadJsonObject and SkipJsonValue walk the text and hand pieces to callbacks
 * without building it. Both ways recurse through nested arrays and objects, with the depth counted
 * in the cursor. A reader that succeeds leaves the cursor just past what it read; after a failure
 * the cursor and the output may be half advanced, so callers give up. Numbers and unicode escapes
 * are read more loosely than strict JSON allows.
 */
#include "engine/config/json.h"

#include <charconv>
#include <limits>
#include <new>

#include "engine/config/text.h"
#include "engine/platform/file_system.h"

namespace virelo {

namespace {

bool IsJsonSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

void SkipSpace(JsonCursor& cursor) {
  while (cursor.index < cursor.text.size() && IsJsonSpace(cursor.text[cursor.index])) ++cursor.index;
}

bool AtEnd(const JsonCursor& cursor) { return cursor.index >= cursor.text.size(); }

char16_t Peek(const JsonCursor& cursor) { return cursor.text[cursor.index]; }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Base-16 wide-string-to-unsigned conversion of exactly these characters: leading whitespace,
// an optional sign and an optional 0x prefix, then hex digits up to the first other character.
char16_t ConvertUnicodeEscape(std::u16string_view digits) {
  // Examples: 0041 gives 0x41, 12G4 stops at the G and gives 0x12, and 0x1F gives 0x1F.
  size_t i = 0;
  while (i < digits.size() && IsWideSpace(digits[i])) ++i;
  bool negative = false;
  if (i < digits.size() && (digits[i] == u'+' || digits[i] == u'-')) {
    negative = digits[i] == u'-';
    ++i;
  }
  // The prefix counts only with a hex digit behind it; in 0xZZ the 0 alone is read, which gives 0.
  if (i + 2 < digits.size() && digits[i] == u'0' && (digits[i + 1] == u'x' || digits[i + 1] == u'X') &&
      HexDigitValue(digits[i + 2]) >= 0) {
    i += 2;
  }
  uint32_t value = 0;
  bool any = false;
  for (; i < digits.size() && HexDigitValue(digits[i]) >= 0; ++i) {
    value = value * 16 + static_cast<uint32_t>(HexDigitValue(digits[i]));
    any = true;
  }
  // Four characters without a digit, such as zzzz, give the character 0 and not a failure.
  if (!any) return 0;
  // Unsigned arithmetic wraps: -001 becomes 0xFFFFFFFF, of which the low 16 bits, 0xFFFF, are
  // returned.
  if (negative) value = 0u - value;
  return static_cast<char16_t>(value & 0xFFFF);
}

// Expects the cursor on the opening quote, which it steps over unchecked. It succeeds only at the
// closing quote; text that ends first fails. Control characters written raw, line breaks included,
// are kept as they are.
bool ParseString(JsonCursor& cursor, std::u16string& out) {
  ++cursor.index;
  out.clear();
  while (!AtEnd(cursor)) {
    // The plain run up to the next quote or escape at once, not a character at a time.
    size_t end = cursor.index;
    while (end < cursor.text.size() && cursor.text[end] != u'"' && cursor.text[end] != u'\\') ++end;
    out.append(cursor.text.substr(cursor.index, end - cursor.index));
    cursor.index = end;
    if (AtEnd(cursor)) return false;
    if (cursor.text[cursor.index++] == u'"') return true;
    if (AtEnd(cursor)) return false;
    const char16_t escape = cursor.text[cursor.index++];
    switch (escape) {
      case u'"': out.push_back(u'"'); break;
      case u'/': out.push_back(u'/'); break;
      case u'\\': out.push_back(u'\\'); break;
      case u'b': out.push_back(8); break;
      case u'f': out.push_back(12); break;
      case u'n': out.push_back(10); break;
      case u'r': out.push_back(13); break;
      case u't': out.push_back(9); break;
      case u'u':
        // index is at most the text size here, so the subtraction cannot wrap.
        if (cursor.text.size() - cursor.index < 4) return false;
        // Each escape adds one UTF-16 unit, so a surrogate pair written as two escapes joins up in
        // the output without special care.
        out.push_back(ConvertUnicodeEscape(cursor.text.substr(cursor.index, 4)));
        cursor.index += 4;
        break;
      default: return false;
    }
  }
  return false;
}

// A number prepared for std::from_chars, which takes no plus sign and leaves its output unchanged
// when the value is out of range. The sign is therefore kept apart, and magnitude tells overflow
// from underflow.
struct DecimalPrefix {
  std::string ascii;      // what from_chars reads: digits, point, exponent; no sign
  bool negative = false;
  long magnitude = 0;     // decimal exponent of the leading significant digit, plus the exponent
};

// The longest prefix of span that a decimal string-to-double conversion accepts.
DecimalPrefix ReadDecimalPrefix(std::u16string_view span) {
  DecimalPrefix prefix;
  size_t i = 0;
  if (i < span.size() && (span[i] == u'+' || span[i] == u'-')) {
    prefix.negative = span[i] == u'-';
    ++i;
  }
  std::string mantissa;
  long leadingDigitPosition = 0;
  bool seenSignificant = false;
  size_t digits = 0;
  for (; i < span.size() && IsDigit(span[i]); ++i, ++digits) {
    mantissa.push_back(static_cast<char>(span[i]));
    if (span[i] != u'0') seenSignificant = true;
    // Counts the integer digits from the first nonzero one: 123.4 gives 3, and 0007 gives 1.
    if (seenSignificant) ++leadingDigitPosition;
  }
  if (i < span.size() && span[i] == u'.') {
    size_t j = i + 1;
    std::string fraction;
    for (; j < span.size() && IsDigit(span[j]); ++j) {
      fraction.push_back(static_cast<char>(span[j]));
      if (!seenSignificant) {
        // Counts down through the zeros after the point, up to and including the first nonzero
        // digit: 0.001 gives -3.
        --leadingDigitPosition;
        if (span[j] != u'0') seenSignificant = true;
      }
    }
    // The point needs a digit on at least one side, so 5. and .5 are numbers and a lone point is
    // not.
    if (digits + fraction.size() > 0) {
      mantissa += '.';
      mantissa += fraction;
      digits += fraction.size();
      i = j;
    }
  }
  if (digits == 0) return prefix;
  long exponent = 0;
  if (i < span.size() && (span[i] == u'e' || span[i] == u'E')) {
    size_t j = i + 1;
    const bool exponentNegative = j < span.size() && span[j] == u'-';
    if (j < span.size() && (span[j] == u'+' || span[j] == u'-')) ++j;
    // An e without a digit behind it is left out: 2e+ reads as 2.
    if (j < span.size() && IsDigit(span[j])) {
      mantissa += exponentNegative ? "e-" : "e";
      for (; j < span.size() && IsDigit(span[j]); ++j) {
        mantissa.push_back(static_cast<char>(span[j]));
        // Stops growing before a 32-bit long could overflow: the last step starts below 100000000
        // and ends at 999999999 at most. The digits themselves still go into the mantissa text.
        if (exponent < 100000000) exponent = exponent * 10 + (span[j] - u'0');
      }
      if (exponentNegative) exponent = -exponent;
    }
  }
  prefix.ascii = std::move(mantissa);
  prefix.magnitude = leadingDigitPosition + exponent;
  return prefix;
}

// Reads like the C library's conversion in the classic locale: longest valid prefix,
// 0 when there is none, infinity on overflow and 0 on underflow.
double ConvertNumber(std::u16string_view span) {
  const DecimalPrefix prefix = ReadDecimalPrefix(span);
  if (prefix.ascii.empty()) return 0.0;
  double value = 0.0;
  const char* begin = prefix.ascii.data();
  const auto result = std::from_chars(begin, begin + prefix.ascii.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // 1e400 has magnitude 1 + 400 and becomes infinity; 1e-400 has 1 - 400 and becomes 0.
    value = prefix.magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return prefix.negative ? -value : value;
}

bool IsNumberCharacter(char16_t c) {
  return IsDigit(c) || c == u'.' || c == u'e' || c == u'E' || c == u'-' || c == u'+';
}

bool ParseNumber(JsonCursor& cursor, double& out) {
  const size_t start = cursor.index;
  if (Peek(cursor) == u'-' || Peek(cursor) == u'+') ++cursor.index;
  while (!AtEnd(cursor) && IsNumberCharacter(Peek(cursor))) ++cursor.index;
  if (cursor.index == start) return false;
  out = ConvertNumber(cursor.text.substr(start, cursor.index - start));
  return true;
}

// Compares only as many characters as the literal has; in truex the x is left for the enclosing
// array, object or document to refuse. substr shortens at the end of the text, so a literal that
// is cut off does not match.
bool ParseLiteral(JsonCursor& cursor, std::u16string_view literal) {
  if (cursor.text.substr(cursor.index, literal.size()) != literal) return false;
  cursor.index += literal.size();
  return true;
}

// Members stay in the order of the text, repeated keys included. After a comma another key must
// follow, so a trailing comma fails.
bool ParseObject(JsonCursor& cursor, JsonValue& value) {
  ++cursor.index;
  SkipSpace(cursor);
  std::vector<JsonMember> members;
  if (!AtEnd(cursor) && Peek(cursor) == u'}') {
    ++cursor.index;
    value = JsonValue::Object({});
    return true;
  }
  while (true) {
    SkipSpace(cursor);
    if (AtEnd(cursor) || Peek(cursor) != u'"') return false;
    JsonMember member;
    if (!ParseString(cursor, member.key)) return false;
    SkipSpace(cursor);
    if (AtEnd(cursor) || Peek(cursor) != u':') return false;
    ++cursor.index;
    if (!ParseJsonValue(cursor, member.value)) return false;
    members.push_back(std::move(member));
    SkipSpace(cursor);
    if (AtEnd(cursor)) return false;
    const char16_t c = cursor.text[cursor.index++];
    if (c == u'}') break;
    if (c != u',') return false;
  }
  value = JsonValue::Object(std::move(members));
  return true;
}

// A trailing comma fails here too: the closing bracket reaches ParseJsonValue, which finds no
// number in it.
bool ParseArray(JsonCursor& cursor, JsonValue& value) {
  ++cursor.index;
  SkipSpace(cursor);
  std::vector<JsonValue> items;
  if (!AtEnd(cursor) && Peek(cursor) == u']') {
    ++cursor.index;
    value = JsonValue::Array({});
    return true;
  }
  while (true) {
    JsonValue item;
    if (!ParseJsonValue(cursor, item)) return false;
    items.push_back(std::move(item));
    SkipSpace(cursor);
    if (AtEnd(cursor)) return false;
    const char16_t c = cursor.text[cursor.index++];
    if (c == u']') break;
    if (c != u',') return false;
  }
  value = JsonValue::Array(std::move(items));
  return true;
}

// Covers two cases with one shared empty content: held is null when the value is of another kind,
// and the pointer it leads to is null for an empty string, array or object. The empty content is
// static, so a reference to it stays valid.
template <typename Content>
const Content& EmptyUnlessHeld(const std::unique_ptr<Content>* held) {
  static const Content empty;
  return held != nullptr && *held ? **held : empty;
}

}  // namespace

JsonValue JsonValue::Bool(bool boolean) {
  JsonValue value;
  value.content_ = boolean;
  return value;
}

JsonValue JsonValue::Number(double number) {
  JsonValue value;
  value.content_ = number;
  return value;
}

JsonValue JsonValue::String(std::u16string text) {
  JsonValue value;
  // The index picks the alternative, so kind() gives JsonString even when the pointer is null for
  // empty text. The array and object makers work the same way.
  value.content_.emplace<JsonString>(text.empty() ? nullptr : std::make_unique<std::u16string>(std::move(text)));
  return value;
}

JsonValue JsonValue::Array(std::vector<JsonValue> items) {
  JsonValue value;
  value.content_.emplace<JsonArray>(items.empty() ? nullptr
                                                  : std::make_unique<std::vector<JsonValue>>(std::move(items)));
  return value;
}

JsonValue JsonValue::Object(std::vector<JsonMember> members) {
  JsonValue value;
  value.content_.emplace<JsonObject>(
      members.empty() ? nullptr : std::make_unique<std::vector<JsonMember>>(std::move(members)));
  return value;
}

bool JsonValue::boolean() const {
  const bool* held = std::get_if<JsonBool>(&content_);
  return held != nullptr && *held;
}

double JsonValue::number() const {
  const double* held = std::get_if<JsonNumber>(&content_);
  return held != nullptr ? *held : 0.0;
}

const std::u16string& JsonValue::text() const { return EmptyUnlessHeld(std::get_if<JsonString>(&content_)); }

const std::vector<JsonValue>& JsonValue::items() const { return EmptyUnlessHeld(std::get_if<JsonArray>(&content_)); }

const std::vector<JsonMember>& JsonValue::members() const {
  return EmptyUnlessHeld(std::get_if<JsonObject>(&content_));
}

// Dispatches on the first character after any space. After a failure value can hold something that
// was not in the text, such as true for trx, so only the result tells whether it may be used.
bool ParseJsonValue(JsonCursor& cursor, JsonValue& value) {
  value = JsonValue{};
  SkipSpace(cursor);
  if (AtEnd(cursor)) return false;
  switch (Peek(cursor)) {
    case u'{':
    case u'[': {
      // From depth 0, 512 nested levels pass and the 513th is refused before its contents are
      // read. Each level takes stack space, which this bounds.
      if (cursor.depth >= kMaxJsonDepth) return false;
      ++cursor.depth;
      const bool ok = Peek(cursor) == u'{' ? ParseObject(cursor, value) : ParseArray(cursor, value);
      --cursor.depth;
      return ok;
    }
    case u'"': {
      std::u16string text;
      if (!ParseString(cursor, text)) return false;
      value = JsonValue::String(std::move(text));
      return true;
    }
    case u't':
      value = JsonValue::Bool(true);
      return ParseLiteral(cursor, u"true");
    case u'f':
      value = JsonValue::Bool(false);
      return ParseLiteral(cursor, u"false");
    case u'n':
      return ParseLiteral(cursor, u"null");
    default: {
      double number = 0;
      if (!ParseNumber(cursor, number)) return false;
      value = JsonValue::Number(number);
      return true;
    }
  }
}

void SkipJsonSpace(JsonCursor& cursor) { SkipSpace(cursor); }

// Steps over the space but not into the value. 0 also stands for the end of the text, so it does
// not promise that a value follows.
char16_t PeekJsonValue(JsonCursor& cursor) {
  SkipSpace(cursor);
  if (AtEnd(cursor)) return 0;
  const char16_t c = Peek(cursor);
  return c == u'{' || c == u'[' || c == u'"' ? c : 0;
}

bool ParseJsonString(JsonCursor& cursor, std::u16string& text) {
  SkipSpace(cursor);
  return !AtEnd(cursor) && Peek(cursor) == u'"' && ParseString(cursor, text);
}

namespace {

// Must accept and refuse the same strings as ParseString; a change to the escapes in one belongs
// in the other, or skipping and parsing would disagree about the same text.
bool SkipString(JsonCursor& cursor) {
  ++cursor.index;
  while (!AtEnd(cursor)) {
    const char16_t c = cursor.text[cursor.index++];
    if (c == u'"') return true;
    if (c != u'\\') continue;
    if (AtEnd(cursor)) return false;
    switch (cursor.text[cursor.index++]) {
      case u'"': case u'/': case u'\\': case u'b': case u'f': case u'n': case u'r': case u't': break;
      case u'u':
        if (cursor.text.size() - cursor.index < 4) return false;
        cursor.index += 4;
        break;
      default: return false;
    }
  }
  return false;
}

// The depth guard of ParseJsonValue around one array or object.
bool Nested(JsonCursor& cursor, const std::function<bool()>& read) {
  if (cursor.depth >= kMaxJsonDepth) return false;
  ++cursor.depth;
  const bool ok = read();
  --cursor.depth;
  return ok;
}

}  // namespace

// Recurses through the two readers below, so skipped arrays and objects get the same syntax checks
// and the same depth limit as parsed ones.
bool SkipJsonValue(JsonCursor& cursor) {
  SkipSpace(cursor);
  if (AtEnd(cursor)) return false;
  switch (Peek(cursor)) {
    case u'{': return ReadJsonObject(cursor, [](std::u16string_view, JsonCursor& c) { return SkipJsonValue(c); });
    case u'[': return ReadJsonArray(cursor, [](JsonCursor& c) { return SkipJsonValue(c); });
    case u'"': return SkipString(cursor);
    case u't': return ParseLiteral(cursor, u"true");
    case u'f': return ParseLiteral(cursor, u"false");
    case u'n': return ParseLiteral(cursor, u"null");
    default: {
      // What ParseNumber takes, without converting it.
      const size_t start = cursor.index;
      if (Peek(cursor) == u'-' || Peek(cursor) == u'+') ++cursor.index;
      while (!AtEnd(cursor) && IsNumberCharacter(Peek(cursor))) ++cursor.index;
      return cursor.index != start;
    }
  }
}

// onItem must leave the cursor just past one value, since the next character after any space is
// taken as the comma or the closing bracket. When it returns false the reading ends, and the
// result cannot be told from that for broken text.
bool ReadJsonArray(JsonCursor& cursor, const std::function<bool(JsonCursor&)>& onItem) {
  SkipSpace(cursor);
  if (AtEnd(cursor) || Peek(cursor) != u'[') return false;
  return Nested(cursor, [&] {
    ++cursor.index;
    SkipSpace(cursor);
    if (!AtEnd(cursor) && Peek(cursor) == u']') {
      ++cursor.index;
      return true;
    }
    for (;;) {
      if (!onItem(cursor)) return false;
      SkipSpace(cursor);
      if (AtEnd(cursor)) return false;
      const char16_t c = cursor.text[cursor.index++];
      if (c == u']') return true;
      if (c != u',') return false;
    }
  });
}

bool ReadJsonObject(JsonCursor& cursor, const std::function<bool(std::u16string_view key, JsonCursor&)>& onMember) {
  SkipSpace(cursor);
  if (AtEnd(cursor) || Peek(cursor) != u'{') return false;
  return Nested(cursor, [&] {
    ++cursor.index;
    SkipSpace(cursor);
    if (!AtEnd(cursor) && Peek(cursor) == u'}') {
      ++cursor.index;
      return true;
    }
    // One buffer serves the members in turn, so the view given to onMember is good only until the
    // callback returns; a key that is needed later has to be copied.
    std::u16string key;
    for (;;) {
      SkipSpace(cursor);
      if (AtEnd(cursor) || Peek(cursor) != u'"' || !ParseString(cursor, key)) return false;
      SkipSpace(cursor);
      if (AtEnd(cursor) || Peek(cursor) != u':') return false;
      ++cursor.index;
      if (!onMember(key, cursor)) return false;
      SkipSpace(cursor);
      if (AtEnd(cursor)) return false;
      const char16_t c = cursor.text[cursor.index++];
      if (c == u'}') return true;
      if (c != u',') return false;
    }
  });
}

bool ParseJsonDocument(std::u16string_view text, JsonValue& value) {
  // A document too large for the memory left is as unusable as a broken one.
  try {
    JsonCursor cursor{text, 0, 0};
    if (!ParseJsonValue(cursor, value)) return false;
    SkipSpace(cursor);
    // Anything but space behind the value makes the document invalid, although value already holds
    // the tree by then.
    return AtEnd(cursor);
  } catch (const std::bad_alloc&) {
    value = JsonValue{};
    return false;
  }
}

// The first match wins for a repeated key. A value that is not an object has no members, so the
// result is null. The pointer leads into object and is good only while that stays alive and
// unchanged.
const JsonValue* FindMember(const JsonValue& object, std::u16string_view key) {
  for (const JsonMember& member : object.members()) {
    if (member.key == key) return &member.value;
  }
  return nullptr;
}

bool ReadTextFile(const std::u16string& path, std::u16string& text) {
  try {
    std::string bytes;
    if (!ReadFileBytes(path, kMaxJsonFileBytes, bytes)) return false;
    std::string_view view(bytes);
    // The parser does not count a byte order mark as space, so it is taken off before decoding.
    if (view.size() >= 3 && view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
    text = FromUtf8(view);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace virelo
