/*
 * Changes one string member of a JSON object by splicing its text, so that characters outside the
 * change come through untouched. FindMembers first has the shared parser accept the whole text,
 * then walks it again with the same parser to record offsets. WithStringMember copies the slices
 * between those offsets and writes the new value among them.
 */
#include "engine/config/config_member.h"

#include <vector>

#include "engine/config/json.h"

namespace virelo {

namespace {

// Offsets into the text, half open: in {"a": 1} keyStart is 1, valueStart 6 and valueEnd 7.
struct MemberSpan {
  size_t keyStart = 0;
  size_t valueStart = 0;
  size_t valueEnd = 0;
  // The key with its escapes decoded, so a member spelled with escapes still matches by name.
  std::u16string key;
};

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

size_t SkipSpace(std::u16string_view text, size_t index) {
  while (index < text.size() && IsSpace(text[index])) ++index;
  return index;
}

// Where the members of a top-level object lie, and where its braces are.
bool FindMembers(std::u16string_view text, std::vector<MemberSpan>& members, size_t& open, size_t& close) {
  JsonValue whole;
  if (!ParseJsonDocument(text, whole) || whole.kind() != JsonObject) return false;
  // The text is known to be one object now; only the places are still to be found.
  open = SkipSpace(text, 0);
  // Depth starts at 1 because the cursor is already inside the object; the nesting limit then
  // falls where it did in the first parse.
  JsonCursor cursor{text, open + 1, 1};
  cursor.index = SkipSpace(text, cursor.index);
  // Indexing without an end check rests on that first parse, which proved the closing brace is
  // there.
  if (text[cursor.index] == u'}') {
    close = cursor.index;
    return true;
  }
  while (true) {
    MemberSpan member;
    member.keyStart = SkipSpace(text, cursor.index);
    JsonValue key, value;
    if (!ParseJsonValue(cursor, key)) return false;
    member.key = key.text();
    cursor.index = SkipSpace(text, cursor.index) + 1;  // the colon
    member.valueStart = SkipSpace(text, cursor.index);
    if (!ParseJsonValue(cursor, value)) return false;
    member.valueEnd = cursor.index;
    members.push_back(std::move(member));
    cursor.index = SkipSpace(text, cursor.index);
    if (text[cursor.index++] == u'}') break;
  }
  close = cursor.index - 1;
  return true;
}

}  // namespace

std::u16string JsonStringLiteral(std::u16string_view text) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  std::u16string literal = u"\"";
  for (const char16_t c : text) {
    if (c == u'"' || c == u'\\') {
      literal += u'\\';
      literal += c;
    } else if (c < 0x20) {
      literal += u"\\u00";
      literal += kHex[c >> 4];
      literal += kHex[c & 0xF];
    } else {
      literal += c;
    }
  }
  literal += u'"';
  return literal;
}

std::optional<std::u16string> WithStringMember(std::u16string_view text, std::u16string_view key,
                                               const std::optional<std::u16string>& value) {
  std::vector<MemberSpan> members;
  size_t open = 0, close = 0;
  if (!FindMembers(text, members, open, close)) return std::nullopt;
  const std::u16string newMember = JsonStringLiteral(key) + u": " + (value ? JsonStringLiteral(*value) : u"");

  // Kept members are joined by the separators that stood before them.
  std::u16string result(text.substr(0, members.empty() ? open + 1 : members.front().keyStart));
  bool placed = false, anyKept = false;
  for (size_t i = 0; i < members.size(); ++i) {
    const MemberSpan& member = members[i];
    const bool named = member.key == key;
    // Drops the member on removal, and a repeat once the first has taken the new value.
    if (named && (placed || !value)) continue;
    // No separator is written until something is kept: removing a from {"a": 1, "b": 2} gives
    // {"b": 2}, with no comma left in front.
    if (anyKept) result += text.substr(members[i - 1].valueEnd, member.keyStart - members[i - 1].valueEnd);
    if (named) {
      result += text.substr(member.keyStart, member.valueStart - member.keyStart);
      result += JsonStringLiteral(*value);
      placed = true;
    } else {
      result += text.substr(member.keyStart, member.valueEnd - member.keyStart);
    }
    anyKept = true;
  }
  if (value && !placed) {
    // A new member goes last, laid out as the one before it was.
    std::u16string separator = u",\n  ";
    // Between the members of {"a": 1, "b": 2} this copies a comma and one space. A single member
    // has no separator to copy, so the new one goes on its own line.
    if (members.size() >= 2) separator = text.substr(members[0].valueEnd, members[1].keyStart - members[0].valueEnd);
    if (anyKept) {
      result += separator;
    } else {
      result += u"\n  ";
    }
    result += newMember;
    if (members.empty()) result += u'\n';
  }
  result += text.substr(members.empty() ? close : members.back().valueEnd);
  return result;
}

}  // namespace virelo
