/*
 * Sends single keys and buttons and compares them with what a recorder receives, by keycode or
 * button number. Names go through ParseKeyName first, so parsing, the lookup in the current layout
 * and the sending are tested together. Input that should send nothing is followed by an ordinary
 * key, which has to be the first thing seen.
 */
#include "engine/input/key_input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/config/key_names.h"
#include "engine/config/text.h"
#include "tests/input/input_fixture.h"

namespace virelo {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class KeyInputTest : public test::InputTest {
 protected:
  void PressAndRelease(const KeyName& key) {
    SendKeyOrButton(key, true);
    SendKeyOrButton(key, false);
  }
};

TEST_F(KeyInputTest, EveryKeyNameReachesItsKeyOfTheCurrentLayout) {
  struct Case {
    std::u16string name;
    xcb_keysym_t keysym;  // the key that types it unshifted
    // Zero means that the keycode is looked up from the keysym.
    int keycode = 0;      // for keys named by their place instead
  };
  std::vector<Case> cases = {
      {u"space", 0x20},        {u"spacja", 0x20},       {u"enter", 0xFF0D},     {u"tab", 0xFF09},
      {u"esc", 0xFF1B},        {u"escape", 0xFF1B},     {u"capslock", 0xFFE5},  {u"caps", 0xFFE5},
      {u"backspace", 0xFF08},  {u"shift", 0xFFE1},      {u"ctrl", 0xFFE3},      {u"alt", 0xFFE9},
      {u"up", 0xFF52},         {u"down", 0xFF54},       {u"left", 0xFF51},      {u"right", 0xFF53},
      {u"insert", 0xFF63},     {u"delete", 0xFFFF},     {u"home", 0xFF50},      {u"end", 0xFF57},
      {u"pageup", 0xFF55},     {u"pagedown", 0xFF56},   {u"win", 0xFFEB},       {u"printscreen", 0xFF61},
      {u"prtsc", 0xFF61},      {u"volumeup", 0x1008FF13}, {u"volumedown", 0x1008FF11},
      {u"volumemute", 0x1008FF12}, {u"playpause", 0x1008FF14}, {u"nexttrack", 0x1008FF17},
      {u"prevtrack", 0x1008FF16},
      {u"pause", 0xFF13},      {u"scrolllock", 0xFF14}, {u"num*", 0xFFAA},     {u"num+", 0xFFAB},
      {u"num-", 0xFFAD},       {u"num.", 0xFFAE},       {u"num/", 0xFFAF},
      // Single characters resolve to the key that types them, punctuation included.
      {u";", ';'}, {u"=", '='}, {u",", ','}, {u"-", '-'}, {u".", '.'}, {u"/", '/'}, {u"`", '`'},
      {u"[", '['}, {u"\\", '\\'}, {u"]", ']'}, {u"'", '\''}, {u"Z", 'z'},
      // Only the key between left Shift and Z types it.
      {u"\u00A6", 0, 94},
  };
  // For these letters and digits the keysym is the character code itself.
  for (char16_t c = u'a'; c <= u'z'; ++c) cases.push_back({std::u16string(1, c), c});
  for (char16_t c = u'0'; c <= u'9'; ++c) cases.push_back({std::u16string(1, c), c});
  // The keypad's digits are its keys' second symbols (with Num Lock): their evdev keys.
  const int keypadKeys[] = {90, 87, 88, 89, 83, 84, 85, 79, 80, 81};
  // The array is indexed by digit: num0 is key 90 and num7 is key 79.
  for (int n = 0; n <= 9; ++n) cases.push_back({u"num" + FromUtf8(std::to_string(n)), 0, keypadKeys[n]});
  // F1 is 0xFFBE and F12 is 0xFFC9, so the base is one below F1. The capital F also shows that
  // case does not matter in a name.
  for (int n = 1; n <= 12; ++n) cases.push_back({u"F" + FromUtf8(std::to_string(n)), 0xFFBDu + n});
  // The keymap gives F13-F24 no F keysyms; their keys are the evdev ones.
  for (int n = 13; n <= 24; ++n) cases.push_back({u"f" + FromUtf8(std::to_string(n)), 0, 178 + n});

  std::vector<std::string> expected;
  for (const Case& c : cases) {
    const KeyName key = ParseKeyName(c.name);
    // A key that is not valid sends nothing, which would shift the comparison at the end; stopping
    // here gives the name that failed.
    ASSERT_TRUE(key.valid) << ToUtf8(c.name);
    PressAndRelease(key);
    const std::string code = std::to_string(c.keycode != 0 ? c.keycode : client_.KeycodeOf(c.keysym));
    expected.push_back("+k" + code);
    expected.push_back("-k" + code);
  }
  // The whole sequence is compared at once, so a missing, extra or misplaced event fails as well
  // as a wrong key.
  EXPECT_THAT(test::Describe(recorder_.WaitFor(expected.size())), ElementsAreArray(expected));
}

TEST_F(KeyInputTest, KeysThatAreNotSetOrHaveNoKeySendNothing) {
  KeyName unknownKey;
  unknownKey.vk = 0x07;  // no key has this code
  // Marked valid by hand, so that the code itself is looked up and not turned away as a key that
  // is not set. The same goes for the button below.
  unknownKey.valid = true;
  KeyName unknownButton;
  unknownButton.isMouse = true;
  unknownButton.button = 5;
  unknownButton.valid = true;
  for (const KeyName& key : {ParseKeyName(u""), ParseKeyName(u"puść"), unknownKey, unknownButton}) {
    PressAndRelease(key);
  }
  // The marker: anything sent by the four keys above would arrive before it.
  PressAndRelease(ParseKeyName(u"a"));
  EXPECT_THAT(test::Describe(recorder_.WaitFor(2)), ElementsAre(Key('+', 'a'), Key('-', 'a')));
}

TEST_F(KeyInputTest, MouseButtonsPressWhereThePointerIs) {
  client_.MovePointer(321, 123);
  const std::pair<std::u16string, int> cases[] = {
      {u"lmb", 1}, {u"rmb", 3}, {u"mmb", 2}, {u"mb4", 8}, {u"mb5", 9},
  };
  std::vector<std::string> expected;
  for (const auto& [name, button] : cases) {
    PressAndRelease(ParseKeyName(name));
    expected.push_back(Button('+', button));
    expected.push_back(Button('-', button));
  }
  const std::vector<test::SeenInput>& seen = recorder_.WaitFor(expected.size());
  EXPECT_THAT(test::Describe(seen), ElementsAreArray(expected));
  for (const test::SeenInput& input : seen) {
    EXPECT_EQ(input.x, 321);
    EXPECT_EQ(input.y, 123);
  }
}

TEST_F(KeyInputTest, WithSwappedButtonsLeftStaysThePrimaryButton) {
  // The recorder sees buttons after the server's mapping, so the sender has to allow for the swap
  // if lmb is still to arrive as button 1.
  SwapButtons();
  for (const char16_t* name : {u"lmb", u"rmb", u"mmb", u"mb4"}) PressAndRelease(ParseKeyName(name));
  EXPECT_THAT(test::Describe(recorder_.WaitFor(8)),
              ElementsAre(Button('+', 1), Button('-', 1), Button('+', 3), Button('-', 3), Button('+', 2),
                          Button('-', 2), Button('+', 8), Button('-', 8)));
}

}  // namespace
}  // namespace virelo
