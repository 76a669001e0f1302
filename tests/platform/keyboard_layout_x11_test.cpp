#include "engine/platform/keyboard_layout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/xvfb.h"

extern char** environ;

namespace virelo {
namespace {

using ::testing::IsEmpty;

struct Typed {
  char16_t character;
  uint16_t scan;
};

// One line for each character the layout types otherwise.
std::vector<std::string> Differences(const KeyboardLayout& layout,
                                     const std::vector<Typed>& expected) {
  std::vector<std::string> lines;
  for (const Typed& typed : expected) {
    const uint16_t scan = layout.VirtualKeyScan(typed.character);
    if (scan == typed.scan) continue;
    char line[64];
    std::snprintf(line, sizeof line, "U+%04X: 0x%04X instead of 0x%04X",
                  static_cast<unsigned>(typed.character), scan, typed.scan);
    lines.emplace_back(line);
  }
  return lines;
}

// Every UTF-16 code unit as the US table types it, but for the given characters.
std::vector<Typed> UsTableExcept(std::initializer_list<Typed> exceptions) {
  std::vector<Typed> table;
  for (char32_t c = 0; c <= 0xFFFF; ++c) {
    table.push_back({static_cast<char16_t>(c), UsKeyboardLayout().VirtualKeyScan(c)});
  }
  for (const Typed& exception : exceptions) table[exception.character] = exception;
  return table;
}

// Prints the differences and exits with 0 if there are none, 1 if there are, 2 if the check
// could not be made.
[[noreturn]] void ExitWithDifferences(const std::function<std::vector<std::string>()>& check) {
  constexpr size_t kShown = 20;
  int status = 2;
  try {
    const std::vector<std::string> lines = check();
    for (size_t i = 0; i < lines.size() && i < kShown; ++i) {
      std::fprintf(stderr, "%s\n", lines[i].c_str());
    }
    if (lines.size() > kShown) std::fprintf(stderr, "and %zu more\n", lines.size() - kShown);
    status = lines.empty() ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
  }
  std::exit(status);
}

// SystemKeyboardLayout reads the keymap once per process, so each check runs in a fresh one: the
// threadsafe death-test style re-executes the test program for it.
void ExpectInFreshProcess(const std::function<std::vector<std::string>()>& check) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ExitWithDifferences(check), ::testing::ExitedWithCode(0), "");
}

// Switches the server's keyboard to another layout, as a user would.
void SetLayout(const test::XvfbServer& server, std::string layout) {
  std::string program = "setxkbmap", option = "-display", display = server.display();
  char* argv[] = {program.data(), option.data(), display.data(), layout.data(), nullptr};
  pid_t pid = 0;
  int status = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) != 0 ||
      waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("setxkbmap " + layout + " failed");
  }
}

TEST(UsKeyboardLayoutTest, TypesWhatTheUsKeysType) {
  const std::vector<Typed> cases = {
      {u'a', 0x41},   {u'q', 0x51},   {u'z', 0x5A},   {u'A', 0x141},  {u'Z', 0x15A},
      {u'0', 0x30},   {u'5', 0x35},   {u'9', 0x39},   {u')', 0x130},  {u'!', 0x131},
      {u'@', 0x132},  {u'#', 0x133},  {u'$', 0x134},  {u'%', 0x135},  {u'^', 0x136},
      {u'&', 0x137},  {u'*', 0x138},  {u'(', 0x139},  {u';', 0xBA},   {u':', 0x1BA},
      {u'=', 0xBB},   {u'+', 0x1BB},  {u',', 0xBC},   {u'<', 0x1BC},  {u'-', 0xBD},
      {u'_', 0x1BD},  {u'.', 0xBE},   {u'>', 0x1BE},  {u'/', 0xBF},   {u'?', 0x1BF},
      {u'`', 0xC0},   {u'~', 0x1C0},  {u'[', 0xDB},   {u'{', 0x1DB},  {u'\\', 0xDC},
      {u'|', 0x1DC},  {u']', 0xDD},   {u'}', 0x1DD},  {u'\'', 0xDE},  {u'"', 0x1DE},
      {u' ', 0x20},   {u'\t', 0x09},  {u'\r', 0x0D},  {u'\b', 0x08},  {0x1B, 0x1B},
      {0, kNoVirtualKey},      {u'\n', kNoVirtualKey},  {0x7F, kNoVirtualKey},
      {u'ą', kNoVirtualKey},   {u'é', kNoVirtualKey},   {0xD83D, kNoVirtualKey},
      {0xFFFF, kNoVirtualKey},
  };
  EXPECT_THAT(Differences(UsKeyboardLayout(), cases), IsEmpty());
}

TEST(SystemKeyboardLayoutTest, ReadsTheUsKeymapOfTheServer) {
  ExpectInFreshProcess([] {
    const test::XvfbServer server;
    const test::ScopedDisplay display(server);
    // The pc105 keyboard's ISO key also types brokenbar (AltGr+Shift), which no US key types:
    // the one difference from the built-in table, and proof the server's keymap was read.
    return Differences(SystemKeyboardLayout(), UsTableExcept({{u'¦', 0x7E2}}));
  });
}

TEST(SystemKeyboardLayoutTest, ReadsOtherLayouts) {
  struct Case {
    const char* layout;
    std::vector<Typed> typed;
  };
  const Case cases[] = {
      // Moved letters, AltGr, and characters only the ISO key types.
      {"de",
       {{u'z', 0x5A}, {u'y', 0x59}, {u'Z', 0x15A}, {u'"', 0x132}, {u';', 0x1BC}, {u'ä', 0xDE},
        {u'@', 0x651}, {u'€', 0x645}, {u'{', 0x637}, {u'<', 0xE2}, {u'>', 0x1E2}, {u'|', 0x6E2}}},
      // Digits typed with Shift keep their key's code; '@' is on two keys, the first one wins.
      {"fr",
       {{u'1', 0x131}, {u'&', 0x31}, {u'é', 0x32}, {u'a', 0x41}, {u'q', 0x51}, {u'w', 0x57},
        {u'@', 0x630}}},
      // Another script: keys are named by their place.
      {"ru",
       {{u'й', 0x51}, {u'Й', 0x151}, {u'я', 0x5A}, {u'ё', 0xC0}, {u'ж', 0xBA}, {u'.', 0xBF},
        {u',', 0x1BF}, {u'1', 0x31}, {u'q', kNoVirtualKey}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    ExpectInFreshProcess([&c] {
      const test::XvfbServer server;
      SetLayout(server, c.layout);
      const test::ScopedDisplay display(server);
      return Differences(SystemKeyboardLayout(), c.typed);
    });
  }
}

TEST(SystemKeyboardLayoutTest, IsTheUsTableWithoutADisplay) {
  ExpectInFreshProcess([] {
    // -displayfd never picks a number this high.
    const test::ScopedDisplay display(":99999");
    return Differences(SystemKeyboardLayout(), UsTableExcept({}));
  });
}

}  // namespace
}  // namespace virelo
