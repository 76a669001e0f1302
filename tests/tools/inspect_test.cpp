// virelo-inspect run from the outside, as users and other tools run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace {

using RunResult = virelo::test::CommandRun;

// Standard error is dropped, so output holds only what another tool would read from standard
// output.
RunResult Inspect(const std::string& arguments) {
  return virelo::test::RunCommand(std::string(VIRELO_PROGRAM_FOLDER) + "/virelo-inspect " + arguments + " 2>/dev/null");
}

// Inside single quotes the shell leaves spaces, backslashes and dollar signs alone; text must not
// hold a single quote itself.
std::string Quote(const std::string& text) { return "'" + text + "'"; }

class InspectTest : public ::testing::Test {
 protected:
  // Returns the full path, ready to be quoted into a command. The folder belongs to the fixture,
  // so each test starts with an empty one.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = folder_.path() + "/" + name;
    virelo::test::WriteFile(path, bytes);
    return path;
  }
  virelo::test::TempFolder folder_;
};

TEST_F(InspectTest, JsonPrintsTheValueTree) {
  // The input starts with a UTF-8 byte order mark, has a lone minus as a value and uses the key k
  // twice.
  const RunResult ok = Inspect("json " + Quote(Write("a.json",
      "\xEF\xBB\xBF { \"k\" : [1.5, -0, 1e21, -, true, null, \"a\\\"\\\\\\u0105\\ud83d\\ude00\\t\"], \"k\": {} }")));
  EXPECT_EQ(ok.exitCode, 0);
  EXPECT_EQ(ok.output, "ok\n{\"k\":[1.5,-0,1e+21,0,true,null,\"a\\\"\\\\\\u0105\\ud83d\\ude00\\u0009\"],\"k\":{}}\n");

  // The comma after the last member is what makes this invalid. The file could be read, hence exit
  // code 1 and not 2.
  const RunResult invalid = Inspect("json " + Quote(Write("b.json", "{\"a\":1,}")));
  EXPECT_EQ(invalid.exitCode, 1);
  EXPECT_EQ(invalid.output, "invalid\n");

  const RunResult unreadable = Inspect("json " + Quote(folder_.path() + "/missing.json"));
  EXPECT_EQ(unreadable.exitCode, 2);
  EXPECT_EQ(unreadable.output, "unreadable\n");
}

TEST_F(InspectTest, KeyPrintsTheParsedName) {
  // Spaces around a name are trimmed and case does not matter, but text keeps the spelling given.
  // F1 is 0x70, so f24 is 0x70 + 23 = 0x87. Mouse buttons count from 0, so mouse4 is button 3.
  const struct {
    std::string argument, line;
  } cases[] = {
      {"'  Ctrl '", "valid=1 vk=0x11 extended=0 mouse=0 button=0 text=Ctrl\n"},
      {"PageUp", "valid=1 vk=0x21 extended=1 mouse=0 button=0 text=PageUp\n"},
      {"mouse4", "valid=1 vk=0x00 extended=0 mouse=1 button=3 text=mouse4\n"},
      {"f24", "valid=1 vk=0x87 extended=0 mouse=0 button=0 text=f24\n"},
      {"'puść'", "valid=0 vk=0x00 extended=0 mouse=0 button=0 text=puść\n"},
      {"''", "valid=0 vk=0x00 extended=0 mouse=0 button=0 text=\n"},
  };
  for (const auto& c : cases) {
    const RunResult run = Inspect("key " + c.argument);
    // An unknown or empty name is still an answer, valid=0, and no failure of the command.
    EXPECT_EQ(run.exitCode, 0) << c.argument;
    EXPECT_EQ(run.output, c.line) << c.argument;
  }
}

TEST_F(InspectTest, WheelsPrintsFunctionsAndSteps) {
  // The first function sets every field and the second is an empty object, so the second shows the
  // defaults: delay 30, no colour, no steps.
  const RunResult run = Inspect("wheels " + Quote(Write("w.json",
      "{\"wheels\":[{\"name\":\"G\\u0142\\u00f3wne\",\"actions\":[{\"name\":\"Skok\",\"delay\":45,"
      "\"color\":\"#e74c3c\",\"icon\":\"jump.png\",\"voice\":\"skacz\",\"steps\":[{\"key\":\"up\","
      "\"action\":\"hold\",\"value\":120},{\"open\":\"https://example.org\"},{\"key\":\"rmb\"}]},{}]}]}")));
  EXPECT_EQ(run.exitCode, 0);
  // The colour is printed in capitals. A step without an action is a click with value 1, as rmb
  // shows, and an open step carries its address in target and no key.
  EXPECT_EQ(run.output,
            "{\"wheels\":[{\"name\":\"G\\u0142\\u00f3wne\",\"actions\":[{\"name\":\"Skok\",\"delay\":45,"
            "\"color\":\"#E74C3C\",\"icon\":\"jump.png\",\"voice\":\"skacz\",\"steps\":["
            "{\"kind\":\"hold\",\"vk\":38,\"extended\":true,\"mouse\":false,\"button\":0,\"key\":\"up\",\"value\":120,\"target\":\"\"},"
            "{\"kind\":\"open\",\"vk\":0,\"extended\":false,\"mouse\":false,\"button\":0,\"key\":\"\",\"value\":1,\"target\":\"https://example.org\"},"
            "{\"kind\":\"click\",\"vk\":0,\"extended\":false,\"mouse\":true,\"button\":1,\"key\":\"rmb\",\"value\":1,\"target\":\"\"}]},"
            "{\"name\":\"\",\"delay\":30,\"color\":null,\"icon\":\"\",\"voice\":\"\",\"steps\":[]}]}]}\n");
  // A missing file counts as no wheels, unlike the json command, which reports it as unreadable.
  EXPECT_EQ(Inspect("wheels " + Quote(folder_.path() + "/missing.json")).output, "{\"wheels\":[]}\n");
}

TEST_F(InspectTest, ConfigCreatesTheStarterFilesAndPrintsTheEngineView) {
  const RunResult run = Inspect("config " + Quote(folder_.path()));
  EXPECT_EQ(run.exitCode, 0);
  std::string functions;
  // Function n clicks the digit key n, whose key code is 0x30 + n: Funkcja 3 has vk 51.
  for (int n = 1; n <= 8; ++n) {
    const std::string d = std::to_string(n);
    functions += (n > 1 ? "," : "") + std::string("{\"name\":\"Funkcja ") + d +
                 "\",\"delay\":30,\"color\":null,\"icon\":\"\",\"voice\":\"\",\"steps\":[{\"kind\":\"click\",\"vk\":" +
                 std::to_string(0x30 + n) + ",\"extended\":false,\"mouse\":false,\"button\":0,\"key\":\"" + d +
                 "\",\"value\":1,\"target\":\"\"}]}";
  }
  // The three steps of the voice command share this middle part. Their order makes Alt+Tab: alt
  // (18) goes down, tab (9) is clicked while it is held, then alt is let go.
  const std::string step = ",\"extended\":false,\"mouse\":false,\"button\":0,\"key\":";
  EXPECT_EQ(run.output,
            "{\"settings\":{\"segmentColor\":\"#3498DB\",\"toggleKey\":\"x\",\"toggleVk\":88,\"sendDelay\":250,"
            "\"keyHold\":60,\"takeFocus\":false,\"gazeEnabled\":true,\"gazeDwell\":900,\"gazeDllPath\":\"\","
            "\"voiceEnabled\":true,\"voiceGlobal\":true,\"voiceModel\":\"vosk-model-small-pl-0.22\",\"voiceDllPath\":\"\"},"
            "\"wheels\":[{\"name\":\"Kolo 1\",\"actions\":[" + functions + "]}],"
            "\"voiceCommands\":[{\"name\":\"Prze\\u0142\\u0105cz okno\",\"delay\":30,\"color\":null,\"icon\":\"\","
            "\"voice\":\"prze\\u0142\\u0105cz okno\",\"steps\":["
            "{\"kind\":\"hold\",\"vk\":18" + step + "\"alt\",\"value\":0,\"target\":\"\"},"
            "{\"kind\":\"click\",\"vk\":9" + step + "\"tab\",\"value\":1,\"target\":\"\"},"
            "{\"kind\":\"release\",\"vk\":18" + step + "\"alt\",\"value\":0,\"target\":\"\"}]}]}\n");
  EXPECT_NE(virelo::test::ReadFile(folder_.path() + "/default.json"), "<missing>");
}

TEST_F(InspectTest, PhrasesPrintsTheListAndTheGrammarOfTheStarterConfig) {
  const RunResult run = Inspect("phrases " + Quote(folder_.path()));
  EXPECT_EQ(run.exitCode, 0);
  std::vector<std::string> lines;
  // Only text that ends in a newline becomes a line, so a last line without one would be missing
  // from the count.
  for (size_t start = 0, end; (end = run.output.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(run.output.substr(start, end - start));
  }
  // 14 commands, 99 numbers with three phrases each, 3 help phrases and 1 voice command make 315
  // lines; the grammar is the last one.
  ASSERT_EQ(lines.size(), 316u);
  EXPECT_EQ(lines[0], "pokaż koło\t1\t-1\t-1");
  EXPECT_EQ(lines[13], "prawy klik\t9\t-1\t-1");
  EXPECT_EQ(lines[14], "jeden\t101\t-1\t-1");
  EXPECT_EQ(lines[15], "kliknij dwa razy na jeden\t301\t-1\t-1");
  EXPECT_EQ(lines[74], "dwadzieścia jeden\t121\t-1\t-1");
  EXPECT_EQ(lines[310], "kliknij prawy na dziewięćdziesiąt dziewięć\t599\t-1\t-1");
  EXPECT_EQ(lines[311], "co mogę powiedzieć\t13\t-1\t-1");
  EXPECT_EQ(lines[313], "zamknij pomoc\t14\t-1\t-1");
  // Built-in phrases carry a code and -1 twice. A voice command has code 0, then -2 and its index
  // in the list.
  EXPECT_EQ(lines[314], "przełącz okno\t0\t-2\t0");
  const std::string& grammar = lines[315];
  EXPECT_TRUE(grammar.starts_with("grammar\t[\"pokaż koło\",\"schowaj koło\",")) << grammar;
  EXPECT_TRUE(grammar.ends_with(",\"kliknij prawy na dziewięćdziesiąt dziewięć\",\"co mogę powiedzieć\",\"pomoc\","
                                "\"zamknij pomoc\",\"przełącz okno\",\"[unk]\"]"))
      << grammar;
  // 315 phrases and [unk] are 316 entries with 315 commas between them; no phrase contains a
  // comma.
  EXPECT_EQ(std::count(grammar.begin(), grammar.end(), ','), 315);
}

TEST_F(InspectTest, BadArgumentsPrintUsage) {
  for (const std::string arguments : {"", "json", "frobnicate x", "key a b"}) {
    const RunResult run = Inspect(arguments);
    EXPECT_EQ(run.exitCode, 64) << arguments;
    // The usage text goes to standard error, so a tool that reads standard output never takes it
    // for a result.
    EXPECT_EQ(run.output, "") << arguments;
  }
}

}  // namespace
