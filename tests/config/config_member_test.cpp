#include "engine/config/config_member.h"

#include <gtest/gtest.h>

#include "engine/config/text.h"

namespace virelo {
namespace {

TEST(WithStringMember, SetsOneMemberAndKeepsEveryOtherCharacter) {
  const struct {
    const char* before;
    std::optional<std::u16string> value;
    const char* after;
  } cases[] = {
      // Numbers as written, members nobody knows, the layout: all stay.
      {"{\n  \"sendDelay\": 1e999,\n  \"x-own\": [1, {\"a\": +2}]\n}\n", u"/w/k.json",
       "{\n  \"sendDelay\": 1e999,\n  \"x-own\": [1, {\"a\": +2}],\n  \"wheelsFile\": \"/w/k.json\"\n}\n"},
      {"{ \"a\": 1 ,\n\t\"wheelsFile\" :\"/old.json\" , \"b\": 2}", u"/new.json",
       "{ \"a\": 1 ,\n\t\"wheelsFile\" :\"/new.json\" , \"b\": 2}"},
      // The first member counts for the engine, the last for Qt: only one may stay.
      {"{\"wheelsFile\": 1, \"a\": 2, \"wheelsFile\": \"x\"}", u"/n.json", "{\"wheelsFile\": \"/n.json\", \"a\": 2}"},
      {"{}", u"/n.json", "{\n  \"wheelsFile\": \"/n.json\"\n}"},
      {"  { }  ", u"/n.json", "  {\n  \"wheelsFile\": \"/n.json\"\n}  "},
      {"{\"a\": 1}", u"/n.json", "{\"a\": 1,\n  \"wheelsFile\": \"/n.json\"}"},
      // Without a value the member goes, with the separator that joined it.
      {"{\n  \"a\": 1,\n  \"wheelsFile\": \"/o.json\"\n}", std::nullopt, "{\n  \"a\": 1\n}"},
      {"{\n  \"wheelsFile\": \"/o.json\",\n  \"a\": 1\n}", std::nullopt, "{\n  \"a\": 1\n}"},
      {"{\"wheelsFile\": \"/o.json\"}", std::nullopt, "{}"},
      {"{\"a\": 1}", std::nullopt, "{\"a\": 1}"},
      // Characters JSON cannot hold as they are.
      {"{}", u"/a \"b\"\\c\n\u0142", "{\n  \"wheelsFile\": \"/a \\\"b\\\"\\\\c\\u000a\u0142\"\n}"},
  };
  for (const auto& c : cases) {
    const std::optional<std::u16string> after = WithStringMember(FromUtf8(c.before), u"wheelsFile", c.value);
    ASSERT_TRUE(after.has_value()) << c.before;
    EXPECT_EQ(ToUtf8(*after), c.after) << c.before;
  }
}

TEST(WithStringMember, RefusesWhatIsNoJsonObject) {
  for (const char* text : {"", "[]", "true", "{\"a\": }", "{\"a\": 1} x", "{\"a\": 1", "\"{}\""}) {
    EXPECT_FALSE(WithStringMember(FromUtf8(text), u"wheelsFile", u"/n.json").has_value()) << text;
  }
}

}  // namespace
}  // namespace virelo
