/*
 * Turns key and color names from text into virtual-key codes, mouse buttons and color values.
 * ParseKeyName trims the text, then tries a longer name against the mouse table, the function keys
 * and the key table in that order. A single character becomes a letter or digit code directly, or
 * is looked up in the current keyboard layout. A name that matches nothing is not marked valid.
 * ParseHexColor works on its own.
 */
#include "engine/config/key_names.h"

#include <array>

#include "engine/config/text.h"
#include "engine/platform/keyboard_layout.h"

namespace virelo {

namespace {

struct MouseName {
  std::u16string_view name;
  MouseButton button;
};

// Names are compared after LowerCase, so an entry with a capital letter would never match.
constexpr std::array kMouseNames{
    MouseName{u"lmb", MouseLeft},     MouseName{u"lpm", MouseLeft},
    MouseName{u"rmb", MouseRight},    MouseName{u"ppm", MouseRight},
    MouseName{u"mmb", MouseMiddle},   MouseName{u"mpm", MouseMiddle},
    MouseName{u"mb4", MouseFourth},   MouseName{u"mouse4", MouseFourth},
    MouseName{u"mb5", MouseFifth},    MouseName{u"mouse5", MouseFifth},
};

// vk is a Windows virtual-key code. extended matters where two keys share a code: an arrow key and
// its keypad twin with Num Lock off differ by that flag.
struct KeyEntry {
  std::u16string_view name;
  uint16_t vk;
  bool extended;
};

constexpr std::array kKeyNames{
    KeyEntry{u"space", 0x20, false},      KeyEntry{u"spacja", 0x20, false},
    KeyEntry{u"enter", 0x0D, false},      KeyEntry{u"tab", 0x09, false},
    KeyEntry{u"esc", 0x1B, false},        KeyEntry{u"escape", 0x1B, false},
    KeyEntry{u"capslock", 0x14, false},   KeyEntry{u"caps", 0x14, false},
    KeyEntry{u"backspace", 0x08, false},  KeyEntry{u"shift", 0x10, false},
    KeyEntry{u"ctrl", 0x11, false},       KeyEntry{u"alt", 0x12, false},
    KeyEntry{u"up", 0x26, true},          KeyEntry{u"down", 0x28, true},
    KeyEntry{u"left", 0x25, true},        KeyEntry{u"right", 0x27, true},
    KeyEntry{u"insert", 0x2D, true},      KeyEntry{u"delete", 0x2E, true},
    KeyEntry{u"home", 0x24, true},        KeyEntry{u"end", 0x23, true},
    KeyEntry{u"pageup", 0x21, true},      KeyEntry{u"pagedown", 0x22, true},
    KeyEntry{u"win", 0x5B, true},         KeyEntry{u"printscreen", 0x2C, true},
    KeyEntry{u"prtsc", 0x2C, true},       KeyEntry{u"volumeup", 0xAF, true},
    KeyEntry{u"volumedown", 0xAE, true},  KeyEntry{u"volumemute", 0xAD, true},
    KeyEntry{u"playpause", 0xB3, true},   KeyEntry{u"nexttrack", 0xB0, true},
    KeyEntry{u"prevtrack", 0xB1, true},
    // Keys that type nothing, or nothing one needs often: good hotkeys.
    KeyEntry{u"pause", 0x13, false},      KeyEntry{u"scrolllock", 0x91, false},
    KeyEntry{u"num0", 0x60, false},       KeyEntry{u"num1", 0x61, false},
    KeyEntry{u"num2", 0x62, false},       KeyEntry{u"num3", 0x63, false},
    KeyEntry{u"num4", 0x64, false},       KeyEntry{u"num5", 0x65, false},
    KeyEntry{u"num6", 0x66, false},       KeyEntry{u"num7", 0x67, false},
    KeyEntry{u"num8", 0x68, false},       KeyEntry{u"num9", 0x69, false},
    KeyEntry{u"num*", 0x6A, false},       KeyEntry{u"num+", 0x6B, false},
    KeyEntry{u"num-", 0x6D, false},       KeyEntry{u"num.", 0x6E, false},
    KeyEntry{u"num/", 0x6F, true},
};

bool IsDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// "f" + number: F1 to F24, or an invalid name; the key table is not consulted.
void ParseFunctionKey(std::u16string_view lower, KeyName& key) {
  // The caller passes at most two characters after the f, so the number stays below 100.
  int number = 0;
  for (size_t i = 1; i < lower.size() && IsDecimalDigit(lower[i]); ++i) {
    number = number * 10 + (lower[i] - u'0');
  }
  if (number >= 1 && number <= 24) {
    // The codes run on from 0x70 for F1: f12 gives 0x6F + 12 = 0x7B.
    key.vk = static_cast<uint16_t>(0x6F + number);
    key.valid = true;
  }
}

void ParseLongName(std::u16string_view name, KeyName& key) {
  const std::u16string lower = LowerCase(name);
  for (const MouseName& mouse : kMouseNames) {
    if (lower == mouse.name) {
      key.isMouse = true;
      key.button = mouse.button;
      key.valid = true;
      return;
    }
  }
  // Reading the second character relies on ParseKeyName sending only names longer than one here.
  // The search ends in this branch even when the number is out of range, so f25 stays invalid.
  if (lower[0] == u'f' && lower.size() <= 3 && IsDecimalDigit(lower[1])) {
    ParseFunctionKey(lower, key);
    return;
  }
  for (const KeyEntry& entry : kKeyNames) {
    if (lower == entry.name) {
      key.vk = entry.vk;
      key.extended = entry.extended;
      key.valid = true;
      return;
    }
  }
}

void ParseSingleCharacter(char16_t c, KeyName& key) {
  // Letters and digits have virtual-key codes equal to their upper-case ASCII codes, so q becomes
  // 0x51 whatever the layout is.
  const char16_t upper = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
  if (IsDecimalDigit(upper) || (upper >= u'A' && upper <= u'Z')) {
    key.vk = upper;
    key.valid = true;
    return;
  }
  const uint16_t scan = CurrentKeyboardLayout().VirtualKeyScan(c);
  if (scan == kNoVirtualKey) return;
  // Only the low byte is the key code; what the high byte holds does not reach the key.
  key.vk = scan & 0xFF;
  key.valid = true;
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

KeyName ParseKeyName(std::u16string_view text) {
  KeyName key;
  const std::u16string_view name = TrimWideSpace(text);
  if (name.empty()) return key;
  // The trimmed name is kept even when it then turns out to be unknown; text of nothing but space
  // returns before this.
  key.text = name;
  if (name.size() > 1) {
    ParseLongName(name, key);
  } else {
    ParseSingleCharacter(name[0], key);
  }
  return key;
}

// Takes exactly a # and six hex digits, in either case. On failure color is left untouched, so a
// value set beforehand survives.
bool ParseHexColor(std::u16string_view text, uint32_t& color) {
  if (text.size() != 7 || text[0] != u'#') return false;
  uint32_t rgb = 0;
  for (size_t i = 1; i < 7; ++i) {
    const int digit = HexValue(text[i]);
    if (digit < 0) return false;
    rgb = rgb * 16 + static_cast<uint32_t>(digit);
  }
  const uint32_t red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
  // Red goes into the lowest byte, the order of a Windows COLORREF: #FF8000 is read as rgb
  // 0xFF8000 and gives color 0x0080FF.
  color = red | (green << 8) | (blue << 16);
  return true;
}

}  // namespace virelo
