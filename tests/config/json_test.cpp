/*
 * Pins what the JSON parser accepts, rejects and produces, including leniencies that a strict
 * parser would refuse. Most parser tests send a table of texts through ExpectDocuments, which
 * parses each one and compares its compact rendering, so a single string checks structure, order
 * and values together. The remaining tests look at what that rendering cannot show: the cursor
 * position, member lookup, the nesting limit and the influence of the process locale. The file
 * tests write raw bytes to a temporary folder, read them back as UTF-16 and, for the byte order
 * mark, parse the result too.
 */
#include "engine/config/json.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>

#include "engine/config/text.h"
#include "tests/support/temp_folder.h"
#include "tools/inspect/compact_json.h"

namespace virelo {
namespace {

using inspect::CompactJson;

struct DocumentCase {
  std::u16string text;
  const char* expected;  // compact form, or nullptr for a failed document
};

// A failed ASSERT_TRUE leaves this helper at once, so the remaining cases of that table are not
// run, and a value from a failed parse is never rendered. The text is streamed into each message
// because a failure is reported at the line in here, not at the table row.
void ExpectDocuments(const std::vector<DocumentCase>& cases) {
  for (const DocumentCase& c : cases) {
    JsonValue value;
    const bool ok = ParseJsonDocument(c.text, value);
    if (c.expected == nullptr) {
      EXPECT_FALSE(ok) << ToUtf8(c.text);
    } else {
      ASSERT_TRUE(ok) << ToUtf8(c.text);
      EXPECT_EQ(CompactJson(value), c.expected) << ToUtf8(c.text);
    }
  }
}

// A repeated member is not merged: both "k" entries survive in their original order, which
// FindMember relies on to return the first. Whitespace may surround the top-level value, but other
// trailing text, as in "{} x", fails the whole document, and so does a text with no value at all.
TEST(ParseJsonDocument, ObjectsAndArrays) {
  ExpectDocuments({
      {u"{}", "{}"},
      {u"{ \t\r\n}", "{}"},
      {u"[ ]", "[]"},
      {u"\r\n  {\"a\": [1, {\"b\": null}], \"c\": true}\n\n", "{\"a\":[1,{\"b\":null}],\"c\":true}"},
      {u"{\"k\":1,\"k\":2}", "{\"k\":1,\"k\":2}"},
      {u"{\"a\":1,}", nullptr},
      {u"[1,]", nullptr},
      {u"[1 2]", nullptr},
      {u"{\"a\" 1}", nullptr},
      {u"{a:1}", nullptr},
      {u"{\"a\":1", nullptr},
      {u"[1", nullptr},
      {u"{} x", nullptr},
      {u"{}}", nullptr},
      {u"", nullptr},
      {u" \t\r\n", nullptr},
      {u"[}", nullptr},
  });
}

TEST(ParseJsonDocument, Literals) {
  ExpectDocuments({
      {u"true", "true"},
      {u"[false,null]", "[false,null]"},
      {u"[truex]", nullptr},
      {u"tru", nullptr},
      {u"nul", nullptr},
      {u"[nan]", nullptr},
      {u"[Infinity]", nullptr},
  });
}

// A number takes the longest usable prefix and the rest of its number-like characters are
// swallowed: "[1-2]" gives 1 and "[5..5]" gives 5, while "[--5]" has no usable prefix and gives 0.
// A character that cannot belong to a number still fails, so "[0x10]" stops at the x. Overflow
// becomes infinity and underflow becomes zero instead of an error.
TEST(ParseJsonDocument, LooseNumbers) {
  ExpectDocuments({
      {u"[-]", "[0]"},
      {u"[1-2]", "[1]"},
      {u"[+5]", "[5]"},
      {u"[.5]", "[0.5]"},
      {u"[1e3]", "[1000]"},
      {u"[1E+2]", "[100]"},
      {u"[-0]", "[-0]"},
      {u"[12.9]", "[12.9]"},
      {u"[1.e2]", "[100]"},
      {u"[1e]", "[1]"},
      {u"[1e+]", "[1]"},
      {u"[.]", "[0]"},
      {u"[--5]", "[0]"},
      {u"[5..5]", "[5]"},
      {u"[1e999]", "[inf]"},
      {u"[-1e999]", "[-inf]"},
      {u"[1e-999]", "[0]"},
      {u"[0x10]", nullptr},
      {u"{\"a\":-}", "{\"a\":0}"},
  });
}

TEST(ParseJsonDocument, NumbersDoNotDependOnTheProcessLocale) {
#ifdef _WIN32
  ASSERT_NE(std::setlocale(LC_ALL, "Polish_Poland.1250"), nullptr);
#else
  // A Polish locale, with its decimal comma, compiled for this test alone.
  test::TempFolder locales;
  const std::string compile = "localedef -i pl_PL -f UTF-8 " + locales.path() + "/pl_PL.UTF-8 2>/dev/null";
  ASSERT_EQ(std::system(compile.c_str()), 0) << "localedef and the locales package are needed";
  // The C library looks at LOCPATH when setlocale runs, so the variable has to be set before the
  // next call.
  setenv("LOCPATH", locales.path().c_str(), 1);
  ASSERT_NE(std::setlocale(LC_ALL, "pl_PL.UTF-8"), nullptr);
#endif
  // Proves that the decimal comma is really active; without it the test would pass under any
  // locale and show nothing.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  JsonValue value;
  // A parser that followed the locale could stop at the point in 0.5 or read "1,5" as one number.
  // The correct reading is three items: 0.5, 1 and 5.
  const bool parsed = ParseJsonDocument(u"[0.5, 1,5]", value);
  // The locale belongs to the whole process, so it is put back before the assertions below, which
  // may return early and would otherwise leave the comma in force for later tests.
  std::setlocale(LC_ALL, "C");
#ifndef _WIN32
  unsetenv("LOCPATH");
#endif
  ASSERT_TRUE(parsed);
  ASSERT_EQ(value.items().size(), 3u);
  EXPECT_EQ(value.items()[0].number(), 0.5);
  EXPECT_EQ(value.items()[1].number(), 1);
}

TEST(ParseJsonDocument, Strings) {
  ExpectDocuments({
      {u"\"\\\"\\/\\\\\\b\\f\\n\\r\\t\"", "\"\\\"/\\\\\\u0008\\u000c\\u000a\\u000d\\u0009\""},
      {u"\"\\u0105\"", "\"\\u0105\""},
      {u"\"\\ud83d\\ude00\"", "\"\\ud83d\\ude00\""},
      {u"\"\\u12g4\"", "\"\\u0012\""},
      {u"\"\\uzzzzab\"", "\"\\u0000ab\""},
      {u"\"\\u-001\"", "\"\\uffff\""},
      {u"\"\\u0x1f\"", "\"\\u001f\""},
      {u"\"\\u 2ab\"", "\"\\u02ab\""},
      {u"\"a\tb\nc\"", "\"a\\u0009b\\u000ac\""},
      {u"\"\\x\"", nullptr},
      {u"\"\\u12\"", nullptr},
      {u"\"\\u123", nullptr},
      {u"\"abc", nullptr},
      {u"\"\\", nullptr},
      {u"\"", nullptr},
  });
}

// The limit is inclusive: kMaxJsonDepth levels parse and one more fails. The two huge inputs must
// be refused by that limit before recursion can use up the stack, whether or not their brackets
// are closed.
TEST(ParseJsonDocument, NestingDeeperThanTheCapFails) {
  const auto nested = [](int depth) {
    return std::u16string(depth, u'[') + std::u16string(depth, u']');
  };
  JsonValue value;
  EXPECT_TRUE(ParseJsonDocument(nested(kMaxJsonDepth), value));
  EXPECT_FALSE(ParseJsonDocument(nested(kMaxJsonDepth + 1), value));
  EXPECT_FALSE(ParseJsonDocument(std::u16string(1000000, u'['), value));
  EXPECT_FALSE(ParseJsonDocument(nested(100000), value));
}

TEST(ParseJsonValue, LeavesTheCursorAfterTheValue) {
  JsonCursor cursor{u"  [1] , 2", 0};
  JsonValue value;
  ASSERT_TRUE(ParseJsonValue(cursor, value));
  // Two spaces and "[1]" take indexes 0 to 4, so the cursor stops at 5, directly behind the
  // bracket. The space and comma after it are left for the caller.
  EXPECT_EQ(cursor.index, 5u);
  EXPECT_EQ(value.kind(), JsonArray);
}

// Matching is exact in case and length, so "Key" and "keys" do not answer for "key", and of the
// two equal names the first wins with 2. An array gives null even when an object inside it has the
// member.
TEST(FindMember, ReturnsTheFirstExactMatchOfAnObject) {
  JsonValue value;
  ASSERT_TRUE(ParseJsonDocument(u"{\"Key\":1,\"key\":2,\"key\":3,\"keys\":4}", value));
  ASSERT_NE(FindMember(value, u"key"), nullptr);
  EXPECT_EQ(FindMember(value, u"key")->number(), 2);
  EXPECT_EQ(FindMember(value, u"KEY"), nullptr);
  EXPECT_EQ(FindMember(value, u"ke"), nullptr);
  ASSERT_TRUE(ParseJsonDocument(u"[{\"key\":1}]", value));
  EXPECT_EQ(FindMember(value, u"key"), nullptr);
}

class ReadTextFileTest : public ::testing::Test {
 protected:
  std::u16string Write(const std::string& name, const std::string& bytes) {
    const std::string path = folder_.path() + "/" + name;
    // Binary mode keeps Windows from turning \n into \r\n. The stream is a temporary, so it is
    // flushed and closed at the end of this statement, before the caller reads the path.
    std::ofstream(path, std::ios::binary) << bytes;
    return FromUtf8(path);
  }
  test::TempFolder folder_;
};

TEST_F(ReadTextFileTest, ByteOrderMarkIsDroppedAndBytesKeptRaw) {
  const std::string body = "{\"key\": \"pu\xC5\x9B\xC4\x87\"}\r\n";
  std::u16string withMark, withoutMark;
  ASSERT_TRUE(ReadTextFile(Write("bom.json", "\xEF\xBB\xBF" + body), withMark));
  ASSERT_TRUE(ReadTextFile(Write("plain.json", body), withoutMark));
  EXPECT_EQ(withMark, withoutMark);
  EXPECT_EQ(withMark, u"{\"key\": \"puść\"}\r\n");
  JsonValue a, b;
  ASSERT_TRUE(ParseJsonDocument(withMark, a));
  ASSERT_TRUE(ParseJsonDocument(withoutMark, b));
  EXPECT_EQ(CompactJson(a), CompactJson(b));
}

// 0xFF can never start a sequence and 0xC3 lacks its second byte, so each becomes one U+FFFD. The
// quote behind 0xC3 must survive and not be swallowed as part of the broken sequence.
TEST_F(ReadTextFileTest, InvalidBytesBecomeReplacementCharacters) {
  std::u16string text;
  ASSERT_TRUE(ReadTextFile(Write("bad.json", "\"a\xFF\xC3\""), text));
  EXPECT_EQ(text, u"\"a\uFFFD\uFFFD\"");
}

TEST_F(ReadTextFileTest, EmptyFileReadsAsEmptyTextAndMissingFileFails) {
  // The old content shows that a successful read of an empty file clears the output and does not
  // merely leave it alone.
  std::u16string text = u"old";
  ASSERT_TRUE(ReadTextFile(Write("empty.json", ""), text));
  EXPECT_EQ(text, u"");
  EXPECT_FALSE(ReadTextFile(FromUtf8(folder_.path() + "/missing.json"), text));
  EXPECT_FALSE(ReadTextFile(FromUtf8(folder_.path()), text));
}

}  // namespace
}  // namespace virelo
