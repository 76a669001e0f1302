/*
 * Finds the X keycode for a Windows virtual-key code. The code is turned into a keysym and
 * searched for in the server's keyboard mapping; if that finds nothing, a table of fixed keycodes
 * is tried. The engine's own mapping is read at the first lookup, kept in X() and dropped when the
 * keyboard mapping changes, so that the next lookup reads it afresh.
 */
#include "engine/platform/x11/keycodes_x11.h"

#include <vector>

#include "engine/platform/x11/x_context.h"

namespace virelo {

namespace {

struct NamedKey {
  uint16_t virtualKey;
  xcb_keysym_t keysym;
};

constexpr NamedKey kNamedKeys[] = {
    {0x08, 0xFF08},     {0x09, 0xFF09},     {0x0D, 0xFF0D},     {0x10, 0xFFE1},     {0x11, 0xFFE3},
    {0x12, 0xFFE9},     {0x14, 0xFFE5},     {0x1B, 0xFF1B},     {0x20, 0x0020},     {0x21, 0xFF55},
    {0x22, 0xFF56},     {0x23, 0xFF57},     {0x24, 0xFF50},     {0x25, 0xFF51},     {0x26, 0xFF52},
    {0x27, 0xFF53},     {0x28, 0xFF54},     {0x2C, 0xFF61},     {0x2D, 0xFF63},     {0x2E, 0xFFFF},
    {0x5B, 0xFFEB},     {0xAD, 0x1008FF12}, {0xAE, 0x1008FF11}, {0xAF, 0x1008FF13}, {0xB0, 0x1008FF17},
    {0xB1, 0x1008FF16}, {0xB3, 0x1008FF14}, {0x13, 0xFF13},     {0x91, 0xFF14},     {0x6A, 0xFFAA},
    {0x6B, 0xFFAB},     {0x6D, 0xFFAD},     {0x6E, 0xFFAE},     {0x6F, 0xFFAF},
};

// Keys named by their place on the keyboard rather than by what they type: the punctuation keys
// (as on a US keyboard) and F13-F24, which most keymaps give no F keysym.
struct PositionKey {
  uint16_t virtualKey;
  xcb_keycode_t keycode;
};

constexpr PositionKey kPositionKeys[] = {
    {0xBA, 47}, {0xBB, 21}, {0xBC, 59}, {0xBD, 20}, {0xBE, 60},  {0xBF, 61},  {0xC0, 49},  {0xDB, 34},
    {0xDC, 51}, {0xDD, 35}, {0xDE, 48}, {0xE2, 94}, {0x7C, 191}, {0x7D, 192}, {0x7E, 193}, {0x7F, 194},
    {0x80, 195}, {0x81, 196}, {0x82, 197}, {0x83, 198}, {0x84, 199}, {0x85, 200}, {0x86, 201}, {0x87, 202},
};

std::optional<xcb_keysym_t> KeysymOf(uint16_t vk) {
  if (vk >= 0x30 && vk <= 0x39) return vk;
  // Letters are looked up by their lowercase keysym, the one typed without Shift: 0x41 becomes
  // 0x61.
  if (vk >= 0x41 && vk <= 0x5A) return vk + 0x20;
  // F1 to F24 run in step with their keysyms. F13, 0x7C, becomes 0xFFCA; if no key carries that,
  // KeycodeOfVirtualKey goes on to kPositionKeys and tries keycode 191.
  if (vk >= 0x70 && vk <= 0x87) return 0xFFBE + (vk - 0x70);
  if (vk >= 0x60 && vk <= 0x69) return 0xFFB0 + (vk - 0x60);
  for (const NamedKey& key : kNamedKeys) {
    if (key.virtualKey == vk) return key.keysym;
  }
  return std::nullopt;
}

}  // namespace

void OnKeyboardMappingChanged(const xcb_generic_event_t*) { X().keyboard.reset(); }

KeyboardMapping ReadKeyboardMapping(xcb_connection_t* c) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  KeyboardMapping mapping;
  mapping.minKeycode = setup->min_keycode;
  mapping.maxKeycode = setup->max_keycode;
  // X keycodes lie between 8 and 255, so the count is at most 248 and fits the byte the request
  // takes.
  const uint8_t count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
  // Without a reply perKeycode stays 0, which makes KeycodeOfVirtualKey skip the keysym search and
  // use the position table alone.
  if (const auto reply =
          HoldReply(xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr))) {
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
    mapping.keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply.get()));
    mapping.perKeycode = reply->keysyms_per_keycode;
  }
  return mapping;
}

std::optional<xcb_keycode_t> KeycodeOfVirtualKey(const KeyboardMapping& m, uint16_t virtualKey) {
  if (const std::optional<xcb_keysym_t> keysym = KeysymOf(virtualKey); keysym && m.perKeycode > 0) {
    const size_t keys = m.keysyms.size() / static_cast<size_t>(m.perKeycode);
    // The unshifted symbol first, so "1" finds the digit key rather than a keypad key.
    for (int column = 0; column < m.perKeycode; ++column) {
      for (size_t key = 0; key < keys; ++key) {
        // The table holds perKeycode symbols for one key, then those for the next. With minKeycode
        // 8 and perKeycode 7, index 14 is key 2, column 0, which is keycode 10.
        if (m.keysyms[key * m.perKeycode + column] == *keysym) {
          return static_cast<xcb_keycode_t>(m.minKeycode + key);
        }
      }
    }
  }
  for (const PositionKey& key : kPositionKeys) {
    // A fixed keycode outside the server's range names no key there, so it counts as not found.
    if (key.virtualKey == virtualKey && key.keycode >= m.minKeycode && key.keycode <= m.maxKeycode) {
      return key.keycode;
    }
  }
  return std::nullopt;
}

std::optional<xcb_keycode_t> KeycodeOfVirtualKey(uint16_t virtualKey) {
  XContext& x = X();
  if (!x.connection) return std::nullopt;
  if (!x.keyboard) x.keyboard = ReadKeyboardMapping(x.connection.get());
  return KeycodeOfVirtualKey(*x.keyboard, virtualKey);
}

}  // namespace virelo
