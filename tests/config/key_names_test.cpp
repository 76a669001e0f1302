/*
 * Checks how a key name written in a configuration file becomes a virtual key code or a mouse
 * button, and how a hex colour becomes a number. The key tests share a fixture with a fixed
 * keyboard layout, so characters that depend on the layout resolve alike on every machine. Their
 * tables run through ParseKeyName and compare the fields that matter for that group, while the
 * colour test needs no fixture and also checks that a failed parse leaves its output alone.
 */
#include "engine/config/key_names.h"

#include <gtest/gtest.h>

#include "engine/config/text.h"
#include "tests/support/fixed_keyboard_layout.h"

namespace virelo {
namespace {

// One expected result of ParseKeyName. Mouse names keep vk at 0 and set button, keyboard names do
// the reverse, and invalid names leave both at 0. The text is filled in even for invalid names.
struct KeyCase {
  std::u16string input;
  bool valid;
  uint16_t vk;
  bool extended;
  bool isMouse;
  uint32_t button;
  std::u16string text;
};

class ParseKeyNameTest : public ::testing::Test {
 protected:
  // Shifted characters answer with the shift bit set, as the system call does.
  test::FixedKeyboardLayout layout_{{{u'!', 0x131}, {u',', 0xBC}, {u'ż', 0xDB}}};
};

// Lookup ignores case and surrounding whitespace, but text keeps the case as typed and loses only
// the whitespace. The extended flag cannot be derived from the group a key belongs to: "num/" has
// it and "num*" does not. Digits of the number pad count up from 0x60, so "NUM9" is 0x69, and
// "num10" is no key. Key combinations such as "ctrl+c" are not split.
TEST_F(ParseKeyNameTest, NamesOfTheTable) {
  const KeyCase cases[] = {
      {u"ctrl", true, 0x11, false, false, 0, u"ctrl"},
      {u"Ctrl", true, 0x11, false, false, 0, u"Ctrl"},
      {u"  ctrl \t", true, 0x11, false, false, 0, u"ctrl"},
      {u"CTRL", true, 0x11, false, false, 0, u"CTRL"},
      {u"space", true, 0x20, false, false, 0, u"space"},
      {u"Spacja", true, 0x20, false, false, 0, u"Spacja"},
      {u"enter", true, 0x0D, false, false, 0, u"enter"},
      {u"escape", true, 0x1B, false, false, 0, u"escape"},
      {u"caps", true, 0x14, false, false, 0, u"caps"},
      {u"up", true, 0x26, true, false, 0, u"up"},
      {u"right", true, 0x27, true, false, 0, u"right"},
      {u"pagedown", true, 0x22, true, false, 0, u"pagedown"},
      {u"win", true, 0x5B, true, false, 0, u"win"},
      {u"PrtSc", true, 0x2C, true, false, 0, u"PrtSc"},
      {u"volumemute", true, 0xAD, true, false, 0, u"volumemute"},
      {u"prevtrack", true, 0xB1, true, false, 0, u"prevtrack"},
      {u"Pause", true, 0x13, false, false, 0, u"Pause"},
      {u"scrolllock", true, 0x91, false, false, 0, u"scrolllock"},
      {u"num0", true, 0x60, false, false, 0, u"num0"},
      {u"NUM9", true, 0x69, false, false, 0, u"NUM9"},
      {u"num*", true, 0x6A, false, false, 0, u"num*"},
      {u"num/", true, 0x6F, true, false, 0, u"num/"},
      {u"num10", false, 0, false, false, 0, u"num10"},
      {u"lpm", true, 0, false, true, MouseLeft, u"lpm"},
      {u"RMB", true, 0, false, true, MouseRight, u"RMB"},
      {u"mpm", true, 0, false, true, MouseMiddle, u"mpm"},
      {u"mouse4", true, 0, false, true, MouseFourth, u"mouse4"},
      {u"mb5", true, 0, false, true, MouseFifth, u"mb5"},
      {u"control", false, 0, false, false, 0, u"control"},
      {u"ctrl+c", false, 0, false, false, 0, u"ctrl+c"},
      {u"", false, 0, false, false, 0, u""},
      {u" \t ", false, 0, false, false, 0, u""},
  };
  for (const KeyCase& c : cases) {
    const KeyName key = ParseKeyName(c.input);
    SCOPED_TRACE(ToUtf8(c.input));
    EXPECT_EQ(key.valid, c.valid);
    EXPECT_EQ(key.vk, c.vk);
    EXPECT_EQ(key.extended, c.extended);
    EXPECT_EQ(key.isMouse, c.isMouse);
    EXPECT_EQ(key.button, c.button);
    EXPECT_EQ(key.text, c.text);
  }
}

// The code is 0x6F plus the number, so F5 is 0x74 and f24 is 0x87. Reading stops at the first
// character that is no digit, which is why "f1x" counts as F1, and the number must then lie
// between 1 and 24.
TEST_F(ParseKeyNameTest, FunctionKeys) {
  const KeyCase cases[] = {
      {u"F5", true, 0x74, false, false, 0, u"F5"},
      {u"f1", true, 0x70, false, false, 0, u"f1"},
      {u"f24", true, 0x87, false, false, 0, u"f24"},
      {u"f1x", true, 0x70, false, false, 0, u"f1x"},
      {u"f25", false, 0, false, false, 0, u"f25"},
      {u"f0", false, 0, false, false, 0, u"f0"},
      {u"f00", false, 0, false, false, 0, u"f00"},
      {u"fx", false, 0, false, false, 0, u"fx"},
      {u"f100", false, 0, false, false, 0, u"f100"},
  };
  for (const KeyCase& c : cases) {
    const KeyName key = ParseKeyName(c.input);
    SCOPED_TRACE(ToUtf8(c.input));
    EXPECT_EQ(key.valid, c.valid);
    EXPECT_EQ(key.vk, c.vk);
    EXPECT_FALSE(key.extended);
  }
}

// Letters and digits map to their uppercase character code without an entry in the fixed layout.
// Other characters come from that layout and keep just the low byte: "!" answers 0x131 and becomes
// 0x31, dropping the shift bit. A character the layout does not know, such as "ą", is invalid.
TEST_F(ParseKeyNameTest, SingleCharacters) {
  const KeyCase cases[] = {
      {u"a", true, 0x41, false, false, 0, u"a"},
      {u"A", true, 0x41, false, false, 0, u"A"},
      {u"z", true, 0x5A, false, false, 0, u"z"},
      {u"5", true, 0x35, false, false, 0, u"5"},
      {u" x ", true, 0x58, false, false, 0, u"x"},
      {u"!", true, 0x31, false, false, 0, u"!"},
      {u",", true, 0xBC, false, false, 0, u","},
      {u"ż", true, 0xDB, false, false, 0, u"ż"},
      {u"ą", false, 0, false, false, 0, u"ą"},
  };
  for (const KeyCase& c : cases) {
    const KeyName key = ParseKeyName(c.input);
    SCOPED_TRACE(ToUtf8(c.input));
    EXPECT_EQ(key.valid, c.valid);
    EXPECT_EQ(key.vk, c.vk);
    EXPECT_EQ(key.text, c.text);
  }
}

// The result has red in the lowest byte, the order Windows uses for colours: in "#e74c3c" red is
// e7, green 4c and blue 3c, which gives 0x3C4CE7. Whitespace is not trimmed here, unlike in key
// names.
TEST(ParseHexColor, AcceptsOnlyHashAndSixHexDigits) {
  uint32_t color = 0x123456;
  EXPECT_TRUE(ParseHexColor(u"#e74c3c", color));
  EXPECT_EQ(color, 0x3C4CE7u);
  EXPECT_TRUE(ParseHexColor(u"#3498DB", color));
  EXPECT_EQ(color, 0xDB9834u);
  for (const std::u16string bad : {u"#e74c3", u"e74c3c", u"#e74c3cc", u"#e74c3g", u" #e74c3c", u""}) {
    // Declared inside the loop so that every bad input starts from the same known value. Callers
    // can pass a current setting directly and keep it when the text is unusable.
    uint32_t unchanged = 0x123456;
    EXPECT_FALSE(ParseHexColor(bad, unchanged)) << ToUtf8(bad);
    EXPECT_EQ(unchanged, 0x123456u);
  }
}

}  // namespace
}  // namespace virelo
