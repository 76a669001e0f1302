/*
 * Checks how wheels are read from a file's text, which members count, and where the limits lie.
 * Two readers exist, one working on a parsed tree and one directly on text, and Read runs both on
 * the same input and compares them before returning the second result. Small builders produce long
 * lists for the limits. The tests that expect failure start with leftover wheels in the output, to
 * show that it is emptied and not just left unfilled.
 */
#include "engine/config/wheels_file.h"

#include <gtest/gtest.h>

#include "engine/config/text.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

// Through the reader the engine uses, which must agree with a reading of the whole tree.
std::vector<Wheel> Read(const std::string& text) {
  JsonValue document;
  EXPECT_TRUE(ParseJsonDocument(FromUtf8(text), document)) << text;
  // Both outputs start with three wheels, so a reader that appended or left old entries behind
  // would give the wrong count.
  std::vector<Wheel> whole(3), wheels(3);
  ReadWheelsDocument(document, whole);
  EXPECT_EQ(ReadWheelsText(FromUtf8(text), wheels), WheelsFileResult::Read);
  EXPECT_EQ(wheels.size(), whole.size());
  // The size check above does not stop the function, so the loop ends at the shorter list and
  // cannot run past the other.
  for (size_t i = 0; i < std::min(wheels.size(), whole.size()); ++i) {
    EXPECT_EQ(wheels[i].name, whole[i].name);
    EXPECT_EQ(wheels[i].actions.size(), whole[i].actions.size());
  }
  return wheels;
}

// Each wheel gets one empty function, since a wheel without functions is dropped and would spoil
// the count.
std::string Wheels(size_t count) {
  std::string list;
  for (size_t i = 0; i < count; ++i) list += (i ? "," : "") + std::string("{\"actions\":[{}]}");
  return "{\"wheels\":[" + list + "]}";
}

std::string Functions(int count) {
  std::string list;
  for (int i = 0; i < count; ++i) list += (i ? "," : "") + std::string("{\"name\":\"f") + std::to_string(i) + "\"}";
  return "[" + list + "]";
}

// A wheels list wins over a top-level actions list even when it is empty; only a wheels member of
// another kind, such as "x", lets actions form a single unnamed wheel. Within the list, entries
// need a non-empty actions array, whose elements count whatever their kind: [1,"x",null] makes
// three functions. A name that is no string becomes empty.
TEST(ReadWheelsDocument, WhichMembersCount) {
  const struct {
    std::string json;
    std::vector<size_t> functionsPerWheel;
    std::vector<std::u16string> names;
  } cases[] = {
      {"{\"wheels\":[{\"name\":\"A\",\"actions\":[{},{}]},{\"name\":\"B\",\"actions\":[]}]}", {2}, {u"A"}},
      {"{\"wheels\":[],\"actions\":[{\"key\":\"a\"}]}", {}, {}},
      {"{\"wheels\":\"x\",\"actions\":[{\"key\":\"a\"}]}", {1}, {u""}},
      {"{\"wheels\":[\"W\",{\"name\":\"C\",\"actions\":[1,\"x\",null]},{\"name\":\"D\"},{\"actions\":{}}]}", {3}, {u"C"}},
      {"{\"wheels\":[{\"name\":7,\"actions\":[{}]}]}", {1}, {u""}},
      {"[{\"actions\":[{}]}]", {}, {}},
      {"{\"actions\":\"x\"}", {}, {}},
      {"{\"wheels\":[{\"name\":\"Big\",\"actions\":" + Functions(30) + "}]}", {24}, {u"Big"}},
      {"{\"actions\":" + Functions(30) + "}", {24}, {u""}},
      // Of a member named twice the first counts; the order of the members does not matter.
      {"{\"actions\":[{}],\"wheels\":[{\"actions\":[{},{}],\"name\":\"N\",\"name\":\"M\"}],\"wheels\":[]}", {2}, {u"N"}},
      {"{\"wheels\":{},\"wheels\":[{\"actions\":[{}]}],\"actions\":[{},{},{}]}", {3}, {u""}},
      {"{\"wheels\":[{\"name\":1,\"name\":\"late\",\"actions\":\"x\",\"actions\":[{}]}]}", {}, {}},
      {"{\"wheels\":[{\"actions\":[{\"steps\":[[[[]]],{\"k\":[1,2,\"\\u0041\"]}]}]}]}", {1}, {u""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const std::vector<Wheel> wheels = Read(c.json);
    ASSERT_EQ(wheels.size(), c.functionsPerWheel.size());
    for (size_t i = 0; i < wheels.size(); ++i) {
      EXPECT_EQ(wheels[i].actions.size(), c.functionsPerWheel[i]);
      EXPECT_EQ(wheels[i].name, c.names[i]);
    }
  }
}

// The limit cuts off the end of the list: of f0 to f29 the functions f24 to f29 are lost.
TEST(ReadWheelsDocument, KeepsTheFirst24FunctionsInOrder) {
  const std::vector<Wheel> wheels = Read("{\"actions\":" + Functions(30) + "}");
  ASSERT_EQ(wheels.size(), 1u);
  EXPECT_EQ(wheels[0].actions.front().name, u"f0");
  EXPECT_EQ(wheels[0].actions.back().name, u"f23");
}

TEST(ReadWheelsText, MoreThanAThousandWheelsAreRefusedAndBrokenTextIsUnreadable) {
  std::vector<Wheel> wheels;
  EXPECT_EQ(ReadWheelsText(FromUtf8(Wheels(kMaxWheelsPerFile)), wheels), WheelsFileResult::Read);
  EXPECT_EQ(wheels.size(), kMaxWheelsPerFile);
  // One wheel too many refuses the whole file and empties the output; the wheels within the limit
  // are not kept.
  EXPECT_EQ(ReadWheelsText(FromUtf8(Wheels(kMaxWheelsPerFile + 1)), wheels), WheelsFileResult::TooManyWheels);
  EXPECT_TRUE(wheels.empty());
  // Elements that are no wheels count too: the limit is on what the file lists.
  std::string manyStrings = "{\"wheels\":[";
  // The condition is <=, so this adds one string more than the limit, and the real wheel behind
  // them is never reached as a result.
  for (size_t i = 0; i <= kMaxWheelsPerFile; ++i) manyStrings += "\"w\",";
  manyStrings += "{\"actions\":[{}]}]}";
  EXPECT_EQ(ReadWheelsText(FromUtf8(manyStrings), wheels), WheelsFileResult::TooManyWheels);
  // Syntax is checked in the whole text, also behind or beside usable wheels: trailing text, a
  // missing brace or a bad escape in a name makes everything unreadable.
  for (const std::string broken : {"{\"wheels\":[{\"actions\":[{}]}]", "{\"actions\":[{}]} x", "{\"actions\":[{},]}",
                                   "{\"wheels\":[{\"name\":\"\\q\",\"actions\":[{}]}]}", "", "[1,,]", "{\"a\" 1}"}) {
    SCOPED_TRACE(broken);
    wheels.resize(2);
    EXPECT_EQ(ReadWheelsText(FromUtf8(broken), wheels), WheelsFileResult::Unreadable);
    EXPECT_TRUE(wheels.empty());
  }
}

// This function returns no result to check, so an empty list is the only sign that a file was
// missing or broken.
TEST(LoadWheelsFile, UnreadableOrBrokenFilesGiveNoWheel) {
  test::TempFolder folder;
  const std::string broken = folder.path() + "/broken.json";
  test::WriteFile(broken, "{\"wheels\":[{\"actions\":[{}]}]");
  std::vector<Wheel> wheels(2);
  LoadWheelsFile(FromUtf8(broken), wheels);
  EXPECT_TRUE(wheels.empty());
  wheels.resize(2);
  LoadWheelsFile(FromUtf8(folder.path() + "/missing.json"), wheels);
  EXPECT_TRUE(wheels.empty());

  const std::string good = folder.path() + "/good.json";
  // The byte order mark must be removed before parsing. The bytes C5 82 are the letter ł, and the
  // hex escape ends there because the following o is no hex digit.
  test::WriteFile(good, "\xEF\xBB\xBF{\"wheels\":[{\"name\":\"Ko\xC5\x82o\",\"actions\":[{\"key\":\"a\"}]}]}");
  LoadWheelsFile(FromUtf8(good), wheels);
  ASSERT_EQ(wheels.size(), 1u);
  EXPECT_EQ(wheels[0].name, u"Koło");
}

}  // namespace
}  // namespace virelo
