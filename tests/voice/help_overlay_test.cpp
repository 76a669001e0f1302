// "co mogę powiedzieć" and "pomoc": the overlay lists what acts right now, in columns that fit the
// monitor, and any other command or "zamknij pomoc" puts it away.
#include "engine/voice/help_overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/config/text.h"
#include "engine/core/control_api.h"
#include "engine/core/engine_state.h"
#include "engine/voice/dispatch.h"
#include "engine/voice/help_lines.h"
#include "tests/input/input_fixture.h"
#include "tests/support/engine_start.h"

namespace virelo {
namespace {

std::vector<std::u16string> Texts() {
  std::vector<std::u16string> texts;
  for (const HelpLine& line : HelpLines()) texts.push_back(line.heading ? u"# " + line.text : line.text);
  return texts;
}

bool Has(const std::vector<std::u16string>& texts, const std::u16string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class HelpOverlayTest : public test::InputTest {
 protected:
  void SetUp() override {
    WriteProgramFile("config.json", "{\"gazeEnabled\": false, \"voiceEnabled\": false, \"voiceGlobal\": false}");
    WriteProgramFile("default.json",
                     "{\"wheels\":[{\"name\":\"A\",\"actions\":[{\"name\":\"s\",\"voice\":\"skok\",\"key\":\"a\"},"
                     "{\"name\":\"k\",\"voice\":\"kliknij\",\"key\":\"a\"}]},"
                     "{\"name\":\"B\",\"actions\":[{\"name\":\"b\",\"voice\":\"biegnij\",\"key\":\"a\"}]}]}");
    WriteProgramFile("voice.json", "{\"actions\":[{\"name\":\"z\",\"voice\":\"zapisz\",\"key\":\"a\"}]}");
    client_.MovePointer(960, 540);
    ASSERT_TRUE(test::StartEngine());
  }
  // As the recogniser hands it over; true once its message was handled.
  static bool Say(const char* text) {
    if (!DispatchRecognisedText(text)) return false;
    bool idle = false;
    return test::PumpUntil([&] { return std::exchange(idle, true); });
  }
  bool OverlayShown(bool shown) {
    return test::PumpUntil([&] { return client_.WindowsOfClass("RadialOverlayGrid").at(0).mapped == shown; });
  }
  EngineState& engine = Engine();
};

TEST_F(HelpOverlayTest, ItListsWhatActsNowAndAnyOtherCommandPutsItAway) {
  ASSERT_TRUE(Say("co mogę powiedzieć"));
  EXPECT_TRUE(engine.helpVisible);
  ASSERT_TRUE(OverlayShown(true));
  const test::WindowFacts overlay = client_.WindowsOfClass("RadialOverlayGrid").at(0);
  EXPECT_EQ(overlay.width, 1920);
  EXPECT_EQ(overlay.height, 1080);

  // Wheel hidden, voiceGlobal off: no wheel's phrases act.
  std::vector<std::u16string> texts = Texts();
  EXPECT_EQ(texts.front(), u"# Polecenia wbudowane");
  for (const std::u16string text :
       {u"„pokaż koło”", u"„prawy klik”", u"liczby 1–99: „jeden” … „dziewięćdziesiąt dziewięć”",
        u"„kliknij dwa razy na” 1–99", u"„kliknij prawy na” 1–99", u"„co mogę powiedzieć”", u"„pomoc”",
        u"„zamknij pomoc”", u"# Komendy globalne (voice.json)", u"„zapisz” — z"}) {
    EXPECT_TRUE(Has(texts, text)) << ToUtf8(text);
  }
  EXPECT_FALSE(Has(texts, u"„jeden”"));
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const auto& t) { return t.starts_with(u"# Koło"); }), 0);

  // Showing the wheel is another command: the help goes, and asked again lists that wheel's
  // phrases, without the one the built-in "kliknij" shadows.
  ASSERT_TRUE(Say("pokaż koło"));
  EXPECT_FALSE(engine.helpVisible);
  ASSERT_TRUE(OverlayShown(false));
  ASSERT_TRUE(Say("pomoc"));
  ASSERT_TRUE(OverlayShown(true));
  texts = Texts();
  EXPECT_TRUE(Has(texts, u"# Koło „A”"));
  EXPECT_TRUE(Has(texts, u"„skok” — s"));
  EXPECT_FALSE(Has(texts, u"„kliknij” — k"));
  EXPECT_FALSE(Has(texts, u"# Koło „B”"));
  ASSERT_TRUE(Say("zamknij pomoc"));
  EXPECT_FALSE(engine.helpVisible);
  ASSERT_TRUE(OverlayShown(false));
  ASSERT_TRUE(Say("schowaj koło"));

  // With voiceGlobal every wheel's phrases act; the grid takes the overlay from the help.
  engine.voiceGlobal = true;
  texts = Texts();
  EXPECT_TRUE(Has(texts, u"„skok” — s"));
  EXPECT_TRUE(Has(texts, u"„biegnij” — b"));
  ASSERT_TRUE(Say("pomoc"));
  ASSERT_TRUE(Say("pokaż siatkę"));
  EXPECT_FALSE(engine.helpVisible);
  EXPECT_TRUE(engine.gridVisible);
  EXPECT_TRUE(OverlayShown(true));
  // And the help takes it from the grid.
  ASSERT_TRUE(Say("pomoc"));
  EXPECT_FALSE(engine.gridVisible);
  EXPECT_TRUE(engine.helpVisible);
}

TEST(HelpLayout, TheColumnsFitTheMonitorAndWhatCannotFitIsCounted) {
  for (const auto& [width, height] : {std::pair{1920, 1080}, {1024, 768}, {640, 480}}) {
    for (const int lines : {1, 40, 400, 3000, 10'314}) {
      SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + ", " + std::to_string(lines) + " lines");
      const HelpLayout layout = LayOutHelp(lines, width, height);
      EXPECT_LE(2 * layout.margin + layout.columns * layout.columnWidth, width);
      EXPECT_LE(2 * layout.margin + layout.titleHeight + layout.rows * layout.lineHeight, height);
      EXPECT_GE(layout.fontPixels, 10);
      if (layout.shownLines == lines) {
        EXPECT_LE(lines, layout.rows * layout.columns);
      } else {
        EXPECT_EQ(layout.shownLines + 1, layout.rows * layout.columns);
      }
    }
  }
  EXPECT_EQ(LayOutHelp(30, 1920, 1080).fontPixels, 18);
  EXPECT_EQ(LayOutHelp(30, 1920, 1080).columns, 1);
}

}  // namespace
}  // namespace virelo
