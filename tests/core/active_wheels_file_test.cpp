// Which wheels file the engine uses, and how config.json keeps it for the next load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/config/text.h"
#include "engine/core/control_api.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/engine_start.h"
#include "tests/support/files.h"

namespace virelo {
namespace {

// Warning texts in order of arrival, without their captions. The list lives outside the fixture
// because RecordWarning is a free function with no test object to write to.
std::vector<std::u16string> warnings;

void RecordWarning(const char16_t*, const char16_t* text) { warnings.emplace_back(text); }

// Two wheels of one function each: a wheel count of 2 means this file is in use, while
// default.json gives 1.
constexpr char kTwoWheels[] =
    R"({"wheels":[{"name":"A","actions":[{"key":"a"}]},{"name":"B","actions":[{"key":"b"}]}]})";

class ActiveWheelsFileTest : public test::EngineTest {
 protected:
  // Runs before the test body, so the handler is in place when the engine starts and the texts of
  // an earlier test are gone.
  ActiveWheelsFileTest() {
    warnings.clear();
    OverlaySetWarningHandler(RecordWarning);
  }
  ~ActiveWheelsFileTest() override { OverlaySetWarningHandler(nullptr); }

  bool Activate(const std::string& name) { return OverlayActivateWheelFile(FromUtf8(ProgramFile(name)).c_str()); }
  std::string Config() { return test::ReadFile(ProgramFile("config.json")); }
  std::string ActiveFile() { return ToUtf8(OverlayWheelsFile()); }
  // The warnings the engine shows once its loop is free.
  void LetWarningsShow() { test::PumpFor(50); }
};

TEST_F(ActiveWheelsFileTest, AnActivationIsWrittenIntoConfigAndTheNextLoadTakesIt) {
  // Members the engine does not know and numbers only its own reader accepts stay as written.
  const std::string before =
      "{\n  \"gazeEnabled\": false,\n  \"voiceEnabled\": false,\n  \"sendDelay\": +1e999,\n"
      "  \"mine\": {\"a\": [1, 2]}\n}\n";
  WriteProgramFile("config.json", before);
  WriteProgramFile("two.json", kTwoWheels);
  ASSERT_TRUE(test::StartEngine());
  EXPECT_EQ(ActiveFile(), ProgramFile("default.json"));

  ASSERT_TRUE(Activate("two.json"));
  EXPECT_EQ(ActiveFile(), ProgramFile("two.json"));
  // Byte for byte: the activation only puts a comma after the last member and adds wheelsFile on a
  // line of its own, with the two-space indent of its neighbours and the full path.
  EXPECT_EQ(Config(),
            "{\n  \"gazeEnabled\": false,\n  \"voiceEnabled\": false,\n  \"sendDelay\": +1e999,\n"
            "  \"mine\": {\"a\": [1, 2]},\n  \"wheelsFile\": \"" +
                ProgramFile("two.json") + "\"\n}\n");
  OverlayReloadConfig();
  // The reload reads the wheels anew through the member just written, so 2 shows that the choice
  // outlives the load.
  EXPECT_EQ(OverlayWheelCount(), 2);
  EXPECT_EQ(ActiveFile(), ProgramFile("two.json"));

  // default.json is what an absent member means, so choosing it again takes the member away.
  ASSERT_TRUE(Activate("default.json"));
  EXPECT_EQ(Config(), before);
  OverlayReloadConfig();
  EXPECT_EQ(OverlayWheelCount(), 1);
  // The wait gives a warning still pending its chance to arrive; without it an empty list would
  // prove little.
  LetWarningsShow();
  EXPECT_TRUE(warnings.empty());
}

TEST_F(ActiveWheelsFileTest, ARefusedActivationLeavesConfigAlone) {
  WriteProgramFile("config.json", R"({"gazeEnabled": false, "voiceEnabled": false})");
  WriteProgramFile("empty.json", R"({"wheels":[{"name":"A","actions":[]}]})");
  ASSERT_TRUE(test::StartEngine());
  EXPECT_FALSE(Activate("empty.json"));
  EXPECT_EQ(Config(), R"({"gazeEnabled": false, "voiceEnabled": false})");
  EXPECT_EQ(ActiveFile(), ProgramFile("default.json"));
}

TEST_F(ActiveWheelsFileTest, AConfigThatCannotBeReadIsNeverReplaced) {
  // Cut off after a comma, without the closing brace, so it is not valid JSON and no member can be
  // added to it.
  const std::string broken = "{\"gazeEnabled\": false, \"voiceEnabled\": false,";
  WriteProgramFile("config.json", broken);
  WriteProgramFile("two.json", kTwoWheels);
  ASSERT_TRUE(test::StartEngine());
  // The activation itself succeeds with its two wheels; only saving the choice fails, and the one
  // warning says so and that a reload brings back the previous file.
  ASSERT_TRUE(Activate("two.json"));
  EXPECT_EQ(OverlayWheelCount(), 2);
  EXPECT_EQ(Config(), broken);
  LetWarningsShow();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(ToUtf8(warnings[0]), "Virelo używa teraz kół z pliku " + ProgramFile("two.json") +
                                     ", ale nie zapisał tego wyboru (config.json nie jest poprawnym plikiem JSON): po "
                                     "ponownym wczytaniu ustawień wrócą koła z poprzedniego pliku.");
}

TEST_F(ActiveWheelsFileTest, AWheelsFileWithoutUsableWheelsFallsBackToDefaultWithOneWarning) {
  // Three ways to have no usable wheel: no file, a wheel without functions, and text that is not
  // JSON.
  const struct {
    const char* name;
    const char* content;  // nullptr: no such file
  } cases[] = {{"gone.json", nullptr}, {"empty.json", R"({"wheels":[{"actions":[]}]})"}, {"bad.json", "{"}};
  for (const auto& c : cases) {
    if (c.content) WriteProgramFile(c.name, c.content);
  }
  WriteProgramFile("config.json", R"({"gazeEnabled": false, "voiceEnabled": false, "wheelsFile": ")" +
                                      ProgramFile("gone.json") + "\"}");
  ASSERT_TRUE(test::StartEngine());
  EXPECT_EQ(OverlayWheelCount(), 1);
  EXPECT_EQ(ActiveFile(), ProgramFile("default.json"));
  // The warning of the start is there as soon as StartEngine returns. ASSERT ends the test here on
  // a wrong count because the next check reads element 0.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(ToUtf8(warnings[0]), "Nie udało się wczytać kół z pliku " + ProgramFile("gone.json") +
                                     " (nie można go odczytać albo nie ma w nim koła z funkcjami).\nVirelo używa kół "
                                     "z pliku " +
                                     ProgramFile("default.json") + ".");
  // Every page change reloads: the same file is not reported again.
  OverlayReloadConfig();
  LetWarningsShow();
  EXPECT_EQ(warnings.size(), 1u);

  for (const auto& c : cases) {
    warnings.clear();
    WriteProgramFile("config.json",
                     R"({"gazeEnabled": false, "voiceEnabled": false, "wheelsFile": ")" + ProgramFile(c.name) + "\"}");
    OverlayReloadConfig();
    LetWarningsShow();
    EXPECT_EQ(OverlayWheelCount(), 1) << c.name;
    EXPECT_EQ(ActiveFile(), ProgramFile("default.json")) << c.name;
    // gone.json was already reported at the start, so its round stays silent; the other two files
    // are new and give one warning each.
    EXPECT_EQ(warnings.size(), std::string(c.name) == "gone.json" ? 0u : 1u) << c.name;
  }
  // Once the file works it is taken, and a later fault is news again.
  WriteProgramFile("bad.json", kTwoWheels);
  // config.json still names bad.json from the last round of the loop; now that the file holds two
  // wheels the reload takes it.
  OverlayReloadConfig();
  EXPECT_EQ(OverlayWheelCount(), 2);
  EXPECT_EQ(ActiveFile(), ProgramFile("bad.json"));
  WriteProgramFile("bad.json", "{");
  warnings.clear();
  OverlayReloadConfig();
  LetWarningsShow();
  EXPECT_EQ(warnings.size(), 1u);
}

}  // namespace
}  // namespace virelo
