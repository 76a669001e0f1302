/*
 * Checks the text helpers the configuration code builds on: conversion between UTF-8 and UTF-16,
 * lowercasing, trimming and number truncation. Malformed input is never an error in these
 * conversions; it turns into replacement characters or a limit value.
 */
#include "engine/config/text.h"

#include <gtest/gtest.h>

#include <limits>

namespace virelo {
namespace {

struct Utf8Case {
  const char* name;
  std::string bytes;
  std::u16string text;
};

// The number of replacements follows how far a sequence could still be valid. E2 82 is a correct
// beginning, so it gives one, while A0 may not follow ED, so ED A0 80 gives three.
TEST(FromUtf8, DecodesAndReplacesEachIllFormedSubsequence) {
  const Utf8Case cases[] = {
      {"ascii", "abc", u"abc"},
      {"polish", "pu\xC5\x9B\xC4\x87", u"puść"},
      {"astral becomes a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"lone continuation", "a\x80z", u"a\uFFFDz"},
      {"truncated sequence at end", "a\xE2\x82", u"a\uFFFD"},
      {"truncated sequence then ascii", "\xE2\x82z", u"\uFFFDz"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"invalid lead byte", "\xFF", u"\uFFFD"},
  };
  for (const Utf8Case& c : cases) EXPECT_EQ(FromUtf8(c.bytes), c.text) << c.name;
}

TEST(ToUtf8, RoundTripsAndReplacesUnpairedSurrogates) {
  EXPECT_EQ(ToUtf8(u"puść \U0001F600"), "pu\xC5\x9B\xC4\x87 \xF0\x9F\x98\x80");
  // The lone surrogate is built from a number because a string literal cannot contain one.
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

TEST(LowerCase, ChangesOnlyAsciiLetters) {
  EXPECT_EQ(LowerCase(u"PuŚĆ Ctrl-Z"), u"puŚĆ ctrl-z");
}

TEST(TrimWideSpace, RemovesWideWhitespaceAtBothEnds) {
  EXPECT_EQ(TrimWideSpace(u" \t\u3000ctrl\u00A0\r\n"), u"ctrl");
  EXPECT_EQ(TrimWideSpace(u"  "), u"");
}

// Casting a double beyond the int range is undefined in C++, so the limits have to apply before
// the cast.
TEST(TruncateToInt32, TruncatesTowardZeroAndClampsToTheRange) {
  EXPECT_EQ(TruncateToInt32(12.9), 12);
  EXPECT_EQ(TruncateToInt32(-12.9), -12);
  EXPECT_EQ(TruncateToInt32(1e12), std::numeric_limits<int>::max());
  EXPECT_EQ(TruncateToInt32(-1e12), std::numeric_limits<int>::min());
  EXPECT_EQ(TruncateToInt32(std::numeric_limits<double>::infinity()), std::numeric_limits<int>::max());
}

}  // namespace
}  // namespace virelo
