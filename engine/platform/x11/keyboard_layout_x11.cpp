#include "engine/platform/keyboard_layout.h"

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/platform/x11/x_holders.h"

namespace virelo {

namespace {

template <auto Free>
struct Deleter {
  void operator()(auto* object) const { Free(object); }
};
using Context = std::unique_ptr<xkb_context, Deleter<xkb_context_unref>>;
using Keymap = std::unique_ptr<xkb_keymap, Deleter<xkb_keymap_unref>>;
using State = std::unique_ptr<xkb_state, Deleter<xkb_state_unref>>;

// The shift state Windows reports for each level: none, Shift, AltGr (Ctrl+Alt), AltGr+Shift.
constexpr uint16_t kLevelShiftStates[] = {0x000, 0x100, 0x600, 0x700};

// Windows names most keys by their place on the keyboard, so a key that types no letter or digit
// unshifted gets the virtual-key code of the US key in its place.
struct UsPosition {
  std::string_view name;
  uint8_t virtualKey;
};

constexpr UsPosition kUsPositions[] = {
    {"TLDE", 0xC0}, {"AE01", '1'},  {"AE02", '2'},  {"AE03", '3'},  {"AE04", '4'},  {"AE05", '5'},
    {"AE06", '6'},  {"AE07", '7'},  {"AE08", '8'},  {"AE09", '9'},  {"AE10", '0'},  {"AE11", 0xBD},
    {"AE12", 0xBB}, {"AD01", 'Q'},  {"AD02", 'W'},  {"AD03", 'E'},  {"AD04", 'R'},  {"AD05", 'T'},
    {"AD06", 'Y'},  {"AD07", 'U'},  {"AD08", 'I'},  {"AD09", 'O'},  {"AD10", 'P'},  {"AD11", 0xDB},
    {"AD12", 0xDD}, {"BKSL", 0xDC}, {"AC01", 'A'},  {"AC02", 'S'},  {"AC03", 'D'},  {"AC04", 'F'},
    {"AC05", 'G'},  {"AC06", 'H'},  {"AC07", 'J'},  {"AC08", 'K'},  {"AC09", 'L'},  {"AC10", 0xBA},
    {"AC11", 0xDE}, {"LSGT", 0xE2}, {"AB01", 'Z'},  {"AB02", 'X'},  {"AB03", 'C'},  {"AB04", 'V'},
    {"AB05", 'B'},  {"AB06", 'N'},  {"AB07", 'M'},  {"AB08", 0xBC}, {"AB09", 0xBE}, {"AB10", 0xBF},
};

// The key between left Shift and Z is found only on ISO keyboards and Windows lists it last, so it
// types only characters no other key does.
constexpr std::string_view kIsoKey = "LSGT";

uint16_t VirtualKeyOf(xkb_keysym_t unshifted, std::string_view position) {
  if (unshifted >= XKB_KEY_a && unshifted <= XKB_KEY_z) return unshifted - XKB_KEY_a + 'A';
  if ((unshifted >= XKB_KEY_A && unshifted <= XKB_KEY_Z) ||
      (unshifted >= XKB_KEY_0 && unshifted <= XKB_KEY_9)) {
    return unshifted;
  }
  switch (unshifted) {
    case XKB_KEY_space: return 0x20;
    case XKB_KEY_Return: return 0x0D;
    case XKB_KEY_Tab: return 0x09;
    case XKB_KEY_BackSpace: return 0x08;
    case XKB_KEY_Escape: return 0x1B;
  }
  const auto* found = std::find_if(std::begin(kUsPositions), std::end(kUsPositions),
                                   [&](const UsPosition& p) { return p.name == position; });
  return found != std::end(kUsPositions) ? found->virtualKey : kNoVirtualKey;
}

struct KeyChoice {
  uint16_t scan;  // virtual-key code and shift state
  int rank;       // the lowest wins
};

// Every keysym the current layout types, with the key and level that type it.
using KeyTable = std::unordered_map<xkb_keysym_t, KeyChoice>;

KeyTable BuildKeyTable(xkb_keymap* keymap, xkb_state* state) {
  constexpr int kLevels = std::size(kLevelShiftStates);
  KeyTable table;
  for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= xkb_keymap_max_keycode(keymap);
       ++key) {
    const xkb_layout_index_t layout = xkb_state_key_get_layout(state, key);
    const char* name = xkb_keymap_key_get_name(keymap, key);
    const xkb_keysym_t* syms = nullptr;
    if (layout == XKB_LAYOUT_INVALID || name == nullptr ||
        xkb_keymap_key_get_syms_by_level(keymap, key, layout, 0, &syms) < 1) {
      continue;
    }
    const uint16_t virtualKey = VirtualKeyOf(syms[0], name);
    if (virtualKey == kNoVirtualKey) continue;
    const int levels = std::min<int>(xkb_keymap_num_levels_for_key(keymap, key, layout), kLevels);
    for (int level = 0; level < levels; ++level) {
      const int count = xkb_keymap_key_get_syms_by_level(keymap, key, layout, level, &syms);
      const KeyChoice choice{static_cast<uint16_t>(kLevelShiftStates[level] | virtualKey),
                             level + (name == kIsoKey ? kLevels : 0)};
      for (int i = 0; i < count; ++i) {
        // On a tie the lower keycode keeps the keysym.
        auto [entry, inserted] = table.try_emplace(syms[i], choice);
        if (!inserted && choice.rank < entry->second.rank) entry->second = choice;
      }
    }
  }
  return table;
}

class XkbLayout final : public KeyboardLayout {
 public:
  explicit XkbLayout(KeyTable keys) : keys_(std::move(keys)) {}

  uint16_t VirtualKeyScan(char16_t character) const override {
    if (character >= 0xD800 && character <= 0xDFFF) return kNoVirtualKey;
    // Layouts write a character either as its named keysym or as its Unicode keysym.
    for (const xkb_keysym_t sym : {xkb_utf32_to_keysym(character), 0x01000000u | character}) {
      if (const auto found = keys_.find(sym); found != keys_.end()) return found->second.scan;
    }
    return kNoVirtualKey;
  }

 private:
  KeyTable keys_;
};

// The layout $DISPLAY's core keyboard is in now; none without a display or its XKB extension.
std::optional<XkbLayout> ReadServerLayout() {
  const XConnection connection = ConnectToDisplay();
  if (!connection ||
      !xkb_x11_setup_xkb_extension(connection.get(), XKB_X11_MIN_MAJOR_XKB_VERSION,
                                   XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr,
                                   nullptr, nullptr)) {
    return std::nullopt;
  }
  const int32_t device = xkb_x11_get_core_keyboard_device_id(connection.get());
  const Context context(xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES));
  if (device == -1 || !context) return std::nullopt;
  const Keymap keymap(xkb_x11_keymap_new_from_device(context.get(), connection.get(), device,
                                                     XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!keymap) return std::nullopt;
  const State state(xkb_x11_state_new_from_device(keymap.get(), connection.get(), device));
  if (!state) return std::nullopt;
  return XkbLayout(BuildKeyTable(keymap.get(), state.get()));
}

}  // namespace

const KeyboardLayout& SystemKeyboardLayout() {
  // Read once: a layout switched to later is not followed.
  static const std::optional<XkbLayout> serverLayout = ReadServerLayout();
  return serverLayout ? static_cast<const KeyboardLayout&>(*serverLayout) : UsKeyboardLayout();
}

}  // namespace virelo
