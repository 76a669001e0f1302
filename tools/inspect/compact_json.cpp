/*
 * Turns a parsed JSON value into a single line of ASCII text with no added spaces. CompactJson
 * passes one string down a recursive walk that only appends to it, and arrays and objects nest by
 * calling that walk again. Object keys go through QuoteString just as string values do.
 */
#include "tools/inspect/compact_json.h"

#include <charconv>
#include <cstdio>

namespace virelo::inspect {

namespace {

void AppendValue(std::string& out, const JsonValue& value) {
  switch (value.kind()) {
    case JsonNull: out += "null"; break;
    case JsonBool: out += value.boolean() ? "true" : "false"; break;
    case JsonNumber: out += FormatNumber(value.number()); break;
    case JsonString: out += QuoteString(value.text()); break;
    case JsonArray:
      out += '[';
      for (size_t i = 0; i < value.items().size(); ++i) {
        if (i > 0) out += ',';
        AppendValue(out, value.items()[i]);
      }
      out += ']';
      break;
    case JsonObject:
      out += '{';
      for (size_t i = 0; i < value.members().size(); ++i) {
        if (i > 0) out += ',';
        out += QuoteString(value.members()[i].key);
        out += ':';
        AppendValue(out, value.members()[i].value);
      }
      out += '}';
      break;
  }
}

}  // namespace

std::string QuoteString(std::u16string_view text) {
  std::string out = "\"";
  for (const char16_t c : text) {
    if (c == u'"' || c == u'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c <= 0x7E) {
      out += static_cast<char>(c);
    } else {
      char escape[8];
      // One UTF-16 code unit at a time, so U+1F600 leaves as two escapes, d83d and de00. Six
      // characters and the terminator fit the buffer.
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    }
  }
  out += '"';
  return out;
}

std::string FormatNumber(double number) {
  char buffer[64];
  // Gives the shortest digits that read back as the same double, whatever the locale. It writes no
  // terminator, hence result.ptr.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  return std::string(buffer, result.ptr);
}

std::string CompactJson(const JsonValue& value) {
  std::string out;
  AppendValue(out, value);
  return out;
}

}  // namespace virelo::inspect
