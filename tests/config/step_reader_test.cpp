/*
 * Checks how JSON objects become steps, and how an action collects its steps from a full list or
 * from shorthand keys. Parse turns each literal into a value, which goes to ReadStep for a single
 * step or to ReadAction for a whole action. ReadStep answers with an empty optional when nothing
 * usable is there, and ReadAction leaves such entries out and keeps the rest. Wrong kinds and
 * excessive numbers therefore end in defaults or limits, not in an error.
 */
#include "engine/config/step_reader.h"

#include <gtest/gtest.h>

#include "engine/config/text.h"
#include "tests/support/fixed_keyboard_layout.h"

namespace virelo {
namespace {

JsonValue Parse(std::u16string_view text) {
  JsonValue value;
  // EXPECT is needed because ASSERT returns without a value and cannot be used in a function that
  // returns one.
  EXPECT_TRUE(ParseJsonDocument(text, value)) << ToUtf8(text);
  return value;
}

// When stored is false no step is expected, and the kind, value and vk of the row are not looked
// at.
struct StepCase {
  std::u16string json;
  bool stored;
  StepKind kind;
  int value;
  uint16_t vk;
};

// The limits depend on the kind. A click is repeated 1 to 100 times with 1 as default, a hold lies
// between 0 and 60000 with 0 as default, and a release has a floor of 0 but passes 7777777
// through. An unknown action such as "tap" counts as a click. A numeric key is truncated and read
// as text: 5.9 becomes "5" and gives 0x35, and -0.5 becomes "0" and gives 0x30.
TEST(ReadStep, KindsValuesAndKeys) {
  const StepCase cases[] = {
      {u"{\"key\":\"a\"}", true, StepClick, 1, 0x41},
      {u"{\"key\":\"a\",\"action\":\"klik\",\"value\":3}", true, StepClick, 3, 0x41},
      {u"{\"key\":\"a\",\"value\":0}", true, StepClick, 1, 0x41},
      {u"{\"key\":\"a\",\"value\":250}", true, StepClick, 100, 0x41},
      {u"{\"key\":\"a\",\"value\":1e12}", true, StepClick, 100, 0x41},
      {u"{\"key\":\"a\",\"value\":-3}", true, StepClick, 1, 0x41},
      {u"{\"key\":\"a\",\"value\":2.9}", true, StepClick, 2, 0x41},
      {u"{\"key\":\"a\",\"value\":\"5\"}", true, StepClick, 1, 0x41},
      {u"{\"key\":\"a\",\"action\":\"hold\"}", true, StepHold, 0, 0x41},
      {u"{\"key\":\"a\",\"action\":\"Przytrzymaj\",\"value\":500}", true, StepHold, 500, 0x41},
      {u"{\"key\":\"a\",\"action\":\"hold\",\"value\":90000}", true, StepHold, 60000, 0x41},
      {u"{\"key\":\"a\",\"action\":\"hold\",\"value\":-5}", true, StepHold, 0, 0x41},
      {u"{\"key\":\"a\",\"action\":\"release\",\"value\":7777777}", true, StepRelease, 7777777, 0x41},
      {u"{\"key\":\"a\",\"action\":\"release\",\"value\":-7}", true, StepRelease, 0, 0x41},
      {u"{\"key\":\"a\",\"action\":\"Puść\"}", true, StepRelease, 0, 0x41},
      {u"{\"key\":\"a\",\"action\":\"pusc\"}", true, StepRelease, 0, 0x41},
      {u"{\"key\":\"a\",\"action\":\"RELEASE\"}", true, StepRelease, 0, 0x41},
      {u"{\"key\":\"a\",\"action\":\"tap\",\"value\":4}", true, StepClick, 4, 0x41},
      {u"{\"key\":\"a\",\"action\":5}", true, StepClick, 1, 0x41},
      {u"{\"key\":5}", true, StepClick, 1, 0x35},
      {u"{\"key\":5.9}", true, StepClick, 1, 0x35},
      {u"{\"key\":-0.5}", true, StepClick, 1, 0x30},
      {u"{\"key\":true}", false, StepClick, 0, 0},
      {u"{\"key\":\"nokey\"}", false, StepClick, 0, 0},
      {u"{\"action\":\"click\"}", false, StepClick, 0, 0},
      {u"[\"a\"]", false, StepClick, 0, 0},
      {u"\"a\"", false, StepClick, 0, 0},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(ToUtf8(c.json));
    const std::optional<Step> step = ReadStep(Parse(c.json));
    ASSERT_EQ(step.has_value(), c.stored);
    if (!step) continue;
    EXPECT_EQ(step->kind, c.kind);
    EXPECT_EQ(step->value, c.value);
    EXPECT_EQ(step->key.vk, c.vk);
  }
}

// The presence of "open" decides the kind before anything else is read, so key stays invalid and
// the hold is ignored. If its value is empty or no string, the step is dropped; there is no
// falling back to the key beside it.
TEST(ReadStep, OpenStepsIgnoreTheRestOfTheObject) {
  std::optional<Step> step = ReadStep(Parse(u"{\"open\":\"https://example.org/?a=1&b\",\"key\":\"a\",\"action\":\"hold\"}"));
  ASSERT_TRUE(step);
  EXPECT_EQ(step->kind, StepOpen);
  EXPECT_EQ(step->value, 1);
  EXPECT_EQ(step->target, u"https://example.org/?a=1&b");
  EXPECT_FALSE(step->key.valid);
  EXPECT_FALSE(ReadStep(Parse(u"{\"open\":\"\",\"key\":\"a\"}")));
  EXPECT_FALSE(ReadStep(Parse(u"{\"open\":7,\"key\":\"a\"}")));
}

// Shorthand keys have to become single clicks, so this checks kind and count along the way and
// returns only the codes, in order, for a short comparison.
std::vector<uint16_t> KeysOf(const Action& action) {
  std::vector<uint16_t> keys;
  for (const Step& step : action.steps) {
    EXPECT_EQ(step.kind, StepClick);
    EXPECT_EQ(step.value, 1);
    keys.push_back(step.key.vk);
  }
  return keys;
}

// The members take precedence in the order steps, keys, key. The mere presence of steps shuts out
// the shorthand, even when it is empty, of the wrong kind or without a usable entry. Both
// shorthand members accept one key or a list, and an unknown name in a list is skipped: "ctrl",
// "bogus", 5 gives 0x11 and 0x35.
TEST(ReadAction, StepsAndShorthandKeys) {
  EXPECT_EQ(KeysOf(ReadAction(Parse(u"{\"keys\":[\"ctrl\",\"c\"]}"))), (std::vector<uint16_t>{0x11, 0x43}));
  EXPECT_EQ(KeysOf(ReadAction(Parse(u"{\"keys\":[\"ctrl\",\"bogus\",5]}"))), (std::vector<uint16_t>{0x11, 0x35}));
  EXPECT_EQ(KeysOf(ReadAction(Parse(u"{\"key\":\"enter\"}"))), (std::vector<uint16_t>{0x0D}));
  EXPECT_EQ(KeysOf(ReadAction(Parse(u"{\"key\":[\"a\",\"b\"]}"))), (std::vector<uint16_t>{0x41, 0x42}));
  EXPECT_EQ(KeysOf(ReadAction(Parse(u"{\"keys\":\"x\",\"key\":\"enter\"}"))), (std::vector<uint16_t>{0x58}));
  EXPECT_TRUE(ReadAction(Parse(u"{\"steps\":[],\"key\":\"enter\"}")).steps.empty());
  EXPECT_TRUE(ReadAction(Parse(u"{\"steps\":\"a\",\"key\":\"enter\"}")).steps.empty());
  EXPECT_TRUE(ReadAction(Parse(u"{\"steps\":[{\"key\":\"nope\"},{\"key\":\"bad\"}]}")).steps.empty());
  // Of five entries the unknown key and the bare number 7 are dropped, and the others move up, so
  // the tab step from position 3 of the list is found at index 1.
  const Action mixed = ReadAction(Parse(
      u"{\"steps\":[{\"key\":\"alt\",\"action\":\"hold\"},{\"key\":\"??\"},7,{\"key\":\"tab\"},"
      u"{\"open\":\"notepad\"}]}"));
  ASSERT_EQ(mixed.steps.size(), 3u);
  EXPECT_EQ(mixed.steps[0].kind, StepHold);
  EXPECT_EQ(mixed.steps[1].key.vk, 0x09);
  EXPECT_EQ(mixed.steps[2].kind, StepOpen);
}

TEST(ReadAction, FieldsDefaultsAndLimits) {
  // A value that is no object still gives an action, with nothing in it but the default delay of
  // 30.
  const Action defaults = ReadAction(Parse(u"[1,2]"));
  EXPECT_TRUE(defaults.name.empty());
  EXPECT_TRUE(defaults.steps.empty());
  EXPECT_EQ(defaults.delay, 30);
  EXPECT_FALSE(defaults.hasColor);

  const Action full = ReadAction(Parse(
      u"{\"name\":\"Skok\",\"delay\":45.7,\"color\":\"#e74c3c\",\"icon\":\"jump.png\",\"voice\":\"skacz\","
      u"\"key\":\"space\"}"));
  EXPECT_EQ(full.name, u"Skok");
  EXPECT_EQ(full.delay, 45);
  EXPECT_TRUE(full.hasColor);
  EXPECT_EQ(full.color, 0x3C4CE7u);
  EXPECT_EQ(full.icon, u"jump.png");
  EXPECT_EQ(full.voice, u"skacz");
  ASSERT_EQ(full.steps.size(), 1u);

  // Every member has the wrong kind or form here, and each falls back on its own. The colour has
  // five digits, so hasColor stays false and color stays 0.
  const Action wrongKinds = ReadAction(Parse(
      u"{\"name\":5,\"delay\":\"100\",\"color\":\"#e74c3\",\"icon\":null,\"voice\":[\"x\"]}"));
  EXPECT_TRUE(wrongKinds.name.empty());
  EXPECT_EQ(wrongKinds.delay, 30);
  EXPECT_FALSE(wrongKinds.hasColor);
  EXPECT_EQ(wrongKinds.color, 0u);
  EXPECT_TRUE(wrongKinds.icon.empty());
  EXPECT_TRUE(wrongKinds.voice.empty());

  // The delay is limited to 0 to 2000 after conversion to an int, and -1e20 must end at the lower
  // limit although it does not fit an int.
  EXPECT_EQ(ReadAction(Parse(u"{\"delay\":-10}")).delay, 0);
  EXPECT_EQ(ReadAction(Parse(u"{\"delay\":99999}")).delay, 2000);
  EXPECT_EQ(ReadAction(Parse(u"{\"delay\":-1e20}")).delay, 0);
}

}  // namespace
}  // namespace virelo
