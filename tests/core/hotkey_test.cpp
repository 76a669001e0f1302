/*
 * Presses keys through a second X client and checks that the global hotkey toggles the wheel, both
 * by the engine's own state and by counting how often the wheel window is mapped. A further client
 * plays another program: its attempt to grab a key tells whether the engine holds it, and a key it
 * grabbed first is one the engine cannot get. Warnings of the start are there when it returns;
 * those of a reload come once the loop runs, so tests pump before they count them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/config/text.h"
#include "engine/core/control_api.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/engine_settle.h"
#include "tests/support/engine_start.h"
#include "tests/support/input_recorder.h"

namespace virelo {
namespace {

constexpr xcb_keysym_t kKeysymX = 0x78;
constexpr xcb_keysym_t kKeysymF9 = 0xFFC6;

// Only the latest warning is kept as text; the counter tells how many there were.
std::u16string warningCaption, warningText;
int warnings = 0;

void RecordWarning(const char16_t* caption, const char16_t* text) {
  ++warnings;
  warningCaption = caption;
  warningText = text;
}

class HotkeyTest : public test::EngineTest {
 protected:
  HotkeyTest() { OverlaySetWarningHandler(RecordWarning); }
  ~HotkeyTest() override { OverlaySetWarningHandler(nullptr); }

  // How often the wheel window was mapped while the key went down, stayed down for holdMs and
  // came up.
  int MapsDuringPress(xcb_keycode_t keycode, int holdMs = 0) {
    // Watching starts before the key goes down, so that no map is missed.
    client_.WatchMaps();
    const xcb_window_t wheel = client_.WindowsOfClass("RadialOverlayWheel").at(0).id;
    client_.FakeKey(keycode, true);
    if (holdMs > 0) test::PumpFor(holdMs);
    client_.FakeKey(keycode, false);
    // The engine has to be done with the key events before the maps are counted.
    test::SettleEngine(client_);
    int maps = 0;
    client_.ReadEventsSoFar([&](const xcb_generic_event_t* event) {
      // Only maps of the wheel window count; 0x7F drops the bit that marks events sent by a
      // client.
      if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY &&
          reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == wheel) {
        ++maps;
      }
    });
    return maps;
  }
};

TEST_F(HotkeyTest, TheToggleKeyIsGrabbedForTheWholeDesktop) {
  ASSERT_TRUE(test::StartEngine());
  EXPECT_EQ(warnings, 0);
  test::XTestClient other(xvfb_.display());
  EXPECT_FALSE(other.GrabKey(other.KeycodeOf(kKeysymX)));
  OverlayEngineStop();
  EXPECT_TRUE(other.GrabKey(other.KeycodeOf(kKeysymX)));
}

TEST_F(HotkeyTest, APressTogglesOnceEvenWhenTheKeyIsHeld) {
  ASSERT_TRUE(test::StartEngine());
  const xcb_keycode_t x = client_.KeycodeOf(kKeysymX);
  // Repeats after 20 ms, every 10 ms: a hold of 200 ms brings many.
  ASSERT_EQ(std::system("xset r rate 20 100"), 0);
  // About (200 - 20) / 10 = 18 repeats fall into the hold. If they toggled too, the wheel would be
  // mapped several times instead of once.
  EXPECT_EQ(MapsDuringPress(x, 200), 1);
  EXPECT_TRUE(OverlayIsWheelVisible());
  MapsDuringPress(x);
  EXPECT_FALSE(OverlayIsWheelVisible());
}

TEST_F(HotkeyTest, TheConfiguredKeyIsTheHotkey) {
  WriteProgramFile("config.json", "{\"toggleKey\": \"F9\"}");
  ASSERT_TRUE(test::StartEngine());
  MapsDuringPress(client_.KeycodeOf(kKeysymX));
  EXPECT_FALSE(OverlayIsWheelVisible());
  EXPECT_EQ(MapsDuringPress(client_.KeycodeOf(kKeysymF9)), 1);
  EXPECT_TRUE(OverlayIsWheelVisible());
}

TEST_F(HotkeyTest, AKeyTakenByAnotherProgramIsReportedAndTheEngineGoesOn) {
  test::XTestClient other(xvfb_.display());
  // Has to come before the start, so that the engine finds x taken.
  ASSERT_TRUE(other.GrabKey(other.KeycodeOf(kKeysymX)));
  ASSERT_TRUE(test::StartEngine());
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(warningCaption, u"Virelo");
  EXPECT_EQ(warningText, u"Nie udało się zarejestrować globalnego skrótu 'x'.\nByć może inny program już go używa.");
  OverlayToggleWheel();
  EXPECT_TRUE(OverlayIsWheelVisible());
  EXPECT_TRUE(test::PumpUntil([&] { return client_.WindowsOfClass("RadialOverlayWheel").at(0).mapped; }));
}

TEST_F(HotkeyTest, AReloadToAnotherKeyFreesTheOldOneForTyping) {
  ASSERT_TRUE(test::StartEngine());
  EXPECT_EQ(std::u16string(OverlayToggleKey()), u"x");
  WriteProgramFile("config.json", "{\"toggleKey\": \"num5\"}");
  OverlayReloadConfig();
  EXPECT_EQ(std::u16string(OverlayToggleKey()), u"num5");
  const xcb_keycode_t x = client_.KeycodeOf(kKeysymX);
  {
    test::InputRecorder textWindow(xvfb_.display());
    client_.FakeKey(x, true);
    client_.FakeKey(x, false);
    // The recorder sees x go down and up because the engine no longer grabs it.
    EXPECT_EQ(test::Describe(textWindow.WaitFor(2)),
              (std::vector<std::string>{"+k" + std::to_string(x), "-k" + std::to_string(x)}));
  }
  EXPECT_FALSE(OverlayIsWheelVisible());
  EXPECT_EQ(MapsDuringPress(84 /* the keypad's 5 */), 1);
  EXPECT_EQ(warnings, 0);
}

TEST_F(HotkeyTest, AReloadToAKeyTakenElsewhereKeepsTheOldKeyAndSaysSoOnce) {
  ASSERT_TRUE(test::StartEngine());
  test::XTestClient other(xvfb_.display());
  ASSERT_TRUE(other.GrabKey(other.KeycodeOf(kKeysymF9)));
  WriteProgramFile("config.json", "{\"toggleKey\": \"F9\"}");
  OverlayReloadConfig();
  // The failed grab of F9 must not cost the engine x, which it still holds.
  EXPECT_EQ(std::u16string(OverlayToggleKey()), u"x");
  // Said once the event loop is free, not from inside the reload.
  EXPECT_EQ(warnings, 0);
  test::PumpUntil([] { return warnings > 0; });
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(warningText,
            u"Nie udało się zarejestrować globalnego skrótu 'F9'.\nByć może inny program już go używa.\n"
            u"Koło nadal pokazuje klawisz 'x'.");
  EXPECT_EQ(MapsDuringPress(client_.KeycodeOf(kKeysymX)), 1);
  // F9 is still taken, so this reload fails in the same way; the wait gives a second warning its
  // chance to arrive, and there must be none.
  OverlayReloadConfig();
  test::PumpFor(50);
  EXPECT_EQ(warnings, 1);
}

TEST_F(HotkeyTest, AKeyLetGoByTheOtherProgramIsTakenAtTheNextReload) {
  // Held by pointer so that reset() can close its connection in mid-test; the X server releases a
  // client's grabs when it disconnects.
  auto other = std::make_unique<test::XTestClient>(xvfb_.display());
  ASSERT_TRUE(other->GrabKey(other->KeycodeOf(kKeysymX)));
  ASSERT_TRUE(test::StartEngine());
  EXPECT_EQ(warnings, 1);
  // Empty because no hotkey is held: at the first start there is no earlier key to fall back on.
  EXPECT_EQ(std::u16string(OverlayToggleKey()), u"");
  OverlayReloadConfig();
  test::PumpFor(50);
  EXPECT_EQ(warnings, 1);
  other.reset();
  OverlayReloadConfig();
  EXPECT_EQ(std::u16string(OverlayToggleKey()), u"x");
  EXPECT_EQ(MapsDuringPress(client_.KeycodeOf(kKeysymX)), 1);
  test::PumpFor(50);
  EXPECT_EQ(warnings, 1);
}

TEST_F(HotkeyTest, UnusableSettingsShowNoWarning) {
  WriteProgramFile("config.json", "{\"toggleKey\": \"lmb\", \"sendDelay\": \"x\", \"segmentColor\": 5}");
  ASSERT_TRUE(test::StartEngine());
  // Neither the unusable values nor the grab of the hotkey may raise a warning at the start.
  EXPECT_EQ(warnings, 0);
}

}  // namespace
}  // namespace virelo
