#include "engine/platform/keyboard_layout.h"

namespace virelo {

namespace {

constexpr uint16_t kShift = 0x100;

// A US key other than a letter key, with what it types unshifted and with shift; keys that type
// the same either way list it twice, as the Windows tables do.
struct UsKey {
  uint8_t virtualKey;
  char16_t unshifted;
  char16_t shifted;
};

constexpr UsKey kUsKeys[] = {
    {0x30, u'0', u')'},   {0x31, u'1', u'!'},  {0x32, u'2', u'@'},   {0x33, u'3', u'#'},
    {0x34, u'4', u'$'},   {0x35, u'5', u'%'},  {0x36, u'6', u'^'},   {0x37, u'7', u'&'},
    {0x38, u'8', u'*'},   {0x39, u'9', u'('},  {0xBA, u';', u':'},   {0xBB, u'=', u'+'},
    {0xBC, u',', u'<'},   {0xBD, u'-', u'_'},  {0xBE, u'.', u'>'},   {0xBF, u'/', u'?'},
    {0xC0, u'`', u'~'},   {0xDB, u'[', u'{'},  {0xDC, u'\\', u'|'},  {0xDD, u']', u'}'},
    {0xDE, u'\'', u'"'},  {0x20, u' ', u' '},  {0x09, u'\t', u'\t'}, {0x0D, u'\r', u'\r'},
    {0x08, u'\b', u'\b'}, {0x1B, 0x1B, 0x1B},
};

class UsLayout final : public KeyboardLayout {
 public:
  uint16_t VirtualKeyScan(char16_t character) const override {
    if (character >= u'a' && character <= u'z') return character - u'a' + u'A';
    if (character >= u'A' && character <= u'Z') return kShift | character;
    for (const UsKey& key : kUsKeys) {
      if (character == key.unshifted) return key.virtualKey;
      if (character == key.shifted) return kShift | key.virtualKey;
    }
    return kNoVirtualKey;
  }
};

}  // namespace

const KeyboardLayout& UsKeyboardLayout() {
  static const UsLayout layout;
  return layout;
}

}  // namespace virelo
