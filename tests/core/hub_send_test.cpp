// The hub of a running virelo-engine, driven from outside with virelo-send as scripts, switch
// devices and other speech engines drive it, and watched as other programs see it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/config/text.h"
#include "engine/platform/request_socket.h"
#include "tests/input/input_fixture.h"
#include "tests/support/engine_process.h"
#include "tests/support/files.h"
#include "tests/support/input_recorder.h"
#include "tests/support/x_test_client.h"
#include "tests/support/xvfb.h"

namespace virelo {
namespace {

constexpr xcb_keysym_t kKeysymA = 0x61, kKeysymB = 0x62, kKeysymM = 0x6d;

// Two wheels; "skok" presses a and is a wheel function, "zapisz" in voice.json presses b.
const std::map<std::string, std::string> kFiles = {
    {"default.json",
     "{\"wheels\":[{\"name\":\"A\",\"actions\":[{\"name\":\"s\",\"voice\":\"skok\",\"key\":\"a\"},{\"key\":\"b\"}]},"
     "{\"name\":\"B\",\"actions\":[{\"key\":\"b\"}]}]}"},
    {"voice.json", "{\"actions\":[{\"name\":\"z\",\"voice\":\"zapisz\",\"key\":\"b\"}]}"},
};

// The settings text lands straight after the last member, so a non-empty one must begin with its
// own comma.
std::map<std::string, std::string> FilesWith(const std::string& settings) {
  std::map<std::string, std::string> files = kFiles;
  files["config.json"] = "{\"gazeEnabled\": false, \"voiceEnabled\": false" + settings + "}";
  return files;
}

// Each test starts its own engine_ with the files it needs. Because engine_ is declared last it is
// destroyed first, while the display server and the clients watching it still exist.
class HubSendTest : public ::testing::Test {
 protected:
  test::CommandRun Say(const std::string& words) { return engine_->Send("say " + words); }
  // The exit code follows from the answer: 1 for "no match" and for answers beginning with "held
  // back", 0 for the rest. The words reach the shell unquoted, so a phrase with blanks to keep
  // must carry its own quotes.
  void ExpectSaid(const std::string& words, const std::string& answer) {
    const test::CommandRun run = Say(words);
    EXPECT_EQ(run.output, answer + "\n") << words;
    EXPECT_EQ(run.exitCode, answer == "no match" || answer.starts_with("held back") ? 1 : 0) << words;
  }
  // Everything sent before has been handled once the engine answers this.
  void Marker() { ASSERT_EQ(engine_->Send("status >/dev/null").exitCode, 0); }
  test::WindowFacts Window(const char* className) { return client_.WindowsOfClass(className).at(0); }
  bool Shown(const char* className, bool shown) {
    return test::PumpUntil([&] { return Window(className).mapped == shown; });
  }
  bool PointerAt(int x, int y) {
    return test::PumpUntil([&] {
      xcb_connection_t* c = client_.connection();
      // A null reply means the query failed and counts as not there yet. The reply belongs to the
      // caller, hence the free below, which accepts null.
      xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, client_.root()), nullptr);
      const bool there = reply != nullptr && reply->root_x == x && reply->root_y == y;
      std::free(reply);
      return there;
    });
  }
  // Builds the recorder's notation: keycode 58 pressed gives "+k58". The code is looked up from
  // the keysym since it depends on the keyboard map.
  std::string Key(char sign, xcb_keysym_t keysym) {
    return sign + std::string("k") + std::to_string(client_.KeycodeOf(keysym));
  }
  // Presses and releases m, so that the recorder has a time to measure from.
  void MarkTime() {
    client_.FakeKey(client_.KeycodeOf(kKeysymM), true);
    client_.FakeKey(client_.KeycodeOf(kKeysymM), false);
  }

  test::XvfbServer xvfb_;
  test::ScopedDisplay display_{xvfb_};
  test::XTestClient client_{xvfb_.display()};
  test::InputRecorder recorder_{xvfb_.display()};
  std::unique_ptr<test::EngineProcess> engine_;
};

TEST_F(HubSendTest, TheCommandTable) {
  engine_ = std::make_unique<test::EngineProcess>(FilesWith(""));
  // Starts away from both points checked below, so that each of them proves a real move.
  client_.MovePointer(100, 100);
  ExpectSaid("pokaż koło", "command 1");
  EXPECT_TRUE(Shown("RadialOverlayWheel", true));
  ExpectSaid("następne koło", "command 3");
  ExpectSaid("schowaj koło", "command 2");
  EXPECT_TRUE(Shown("RadialOverlayWheel", false));
  ExpectSaid("schowaj koło", "command 2");

  ExpectSaid("pokaż siatkę", "command 5");
  EXPECT_TRUE(Shown("RadialOverlayGrid", true));
  EXPECT_TRUE(PointerAt(960, 540));
  ExpectSaid("jeden", "command 101");
  EXPECT_TRUE(PointerAt(240, 135));
  ExpectSaid("schowaj siatkę", "command 6");
  EXPECT_TRUE(Shown("RadialOverlayGrid", false));
  // Neither grid nor labels: numbers do nothing.
  ExpectSaid("dwa", "command 102");
  // The answer is a base plus the spoken number: 100 for a bare number, 300 for a double click and
  // 500 for a right click, so five gives 305 and ninety-nine gives 599.
  ExpectSaid("kliknij dwa razy na pięć", "command 305");
  ExpectSaid("kliknij prawy na dziewięćdziesiąt dziewięć", "command 599");
  // The next checks expect nothing to have changed, and would pass too early if a command were
  // still being handled. Hence the round trip first.
  Marker();
  EXPECT_FALSE(Window("RadialOverlayGrid").mapped);
  EXPECT_TRUE(PointerAt(240, 135));

  ExpectSaid("pokaż elementy", "command 10");
  ExpectSaid("elementy strony", "command 12");
  ExpectSaid("schowaj elementy", "command 11");
  // Clicks overlap when they come quickly, so each is waited for.
  ExpectSaid("kliknij", "command 7");
  // These are the first events expected, so a click wrongly made by the numbered commands above
  // would show up in this list.
  EXPECT_EQ(test::Describe(recorder_.WaitFor(2)), (std::vector<std::string>{"+b1", "-b1"}));
  ExpectSaid("prawy klik", "command 9");
  EXPECT_EQ(test::Describe(recorder_.WaitFor(4)), (std::vector<std::string>{"+b1", "-b1", "+b3", "-b3"}));
  ExpectSaid("zapisz", "voice command 0");
  ExpectSaid("skok", "wheel 0 function 0");
  // Matching is exact: a capital letter or a trailing blank is enough to miss. The inner quotes
  // keep that blank through the shell.
  for (const char* unknown : {"nic takiego", "Kliknij", "'kliknij '", "[unk]"}) ExpectSaid(unknown, "no match");
}

TEST_F(HubSendTest, ASpokenFunctionStartsAfter100MsWithTheWheelHiddenAndAfterSendDelayWithItShown) {
  // 2000 ms lies far from 100 ms, so the measured gap tells which of the two delays was used.
  engine_ = std::make_unique<test::EngineProcess>(FilesWith(", \"sendDelay\": 2000, \"voiceGlobal\": false"));
  // A wheel function while the wheel is hidden and voiceGlobal is off posts nothing, and says why.
  ExpectSaid("skok", "held back (wheel phrases need the wheel shown)");
  MarkTime();
  ExpectSaid("zapisz", "voice command 0");
  const std::vector<test::SeenInput>& hidden = recorder_.WaitFor(4);
  // Exactly the m pair and the b pair: a key posted by the held back phrase would break the match.
  // The indexes below rely on this size.
  ASSERT_EQ(test::Describe(hidden),
            (std::vector<std::string>{Key('+', kKeysymM), Key('-', kKeysymM), Key('+', kKeysymB), Key('-', kKeysymB)}));
  EXPECT_GE(test::Gap(hidden[0], hidden[2]), 100);
  EXPECT_LT(test::Gap(hidden[0], hidden[2]), 2000);

  ExpectSaid("pokaż koło", "command 1");
  ASSERT_TRUE(Shown("RadialOverlayWheel", true));
  MarkTime();
  ExpectSaid("skok", "wheel 0 function 0");
  EXPECT_TRUE(Shown("RadialOverlayWheel", false));
  // The recorder counts from the start of the test: four events from the first half, then m at 4
  // and 5 and a at 6 and 7.
  const std::vector<test::SeenInput>& shown = recorder_.WaitFor(8);
  ASSERT_EQ(shown.size(), 8u);
  EXPECT_EQ(test::Describe(shown[6]), Key('+', kKeysymA));
  EXPECT_GE(test::Gap(shown[4], shown[6]), 2000);
}

TEST_F(HubSendTest, FileHandOver) {
  engine_ = std::make_unique<test::EngineProcess>(FilesWith(""));
  const std::string three = engine_->folder() + "/three.json";
  // Four wheels, one of them without actions. That one is not counted, so a taken file shows as 3
  // in the status.
  test::WriteFile(three, "{\"wheels\":[{\"actions\":[{\"key\":\"a\"}]},{\"actions\":[]},{\"actions\":[{\"key\":\"b\"}]},"
                         "{\"actions\":[{\"key\":\"c\"}]}]}");
  const std::string empty = engine_->folder() + "/empty.json";
  test::WriteFile(empty, "{\"wheels\":[{\"name\":\"nothing\",\"actions\":[]}]}");

  EXPECT_EQ(engine_->Send("activate " + empty).output, "0\n");
  EXPECT_EQ(engine_->Send("activate " + empty).exitCode, 1);
  EXPECT_EQ(engine_->Send("activate /no/such/file.json").output, "0\n");
  // A refused file leaves the two wheels of default.json in place.
  EXPECT_EQ(engine_->Send("status").output.substr(0, 9), "wheels 2\n");

  // A relative name is handed over as an absolute path.
  const test::CommandRun taken = test::RunCommand("cd " + engine_->folder() + " && " + test::SendCommand("activate three.json"));
  EXPECT_EQ(taken.output, "1\n");
  EXPECT_EQ(taken.exitCode, 0);
  EXPECT_EQ(engine_->Send("status").output.substr(0, 9), "wheels 3\n");

  // The hand-over itself: only kind 1 is a wheels file; zero code units may end the path.
  std::string path;
  // Builds the path as UTF-16 with the low byte first, so '/' becomes 2F 00, and ends it with two
  // zero units.
  for (const char16_t unit : FromUtf8(engine_->folder() + "/default.json") + u'\0' + u'\0') {
    path += static_cast<char>(unit & 0xFF);
    path += static_cast<char>(unit >> 8);
  }
  std::string answer;
  ASSERT_EQ(SendEngineRequest(RequestKind::ActivateFile, 2, path, answer), RequestOutcome::Answered);
  EXPECT_EQ(answer, "0");
  // One byte cannot hold a 16-bit code unit, so this is refused although the kind is right.
  ASSERT_EQ(SendEngineRequest(RequestKind::ActivateFile, 1, "x", answer), RequestOutcome::Answered);
  EXPECT_EQ(answer, "0");
  EXPECT_EQ(engine_->Send("status").output.substr(0, 9), "wheels 3\n");
  // The same bytes as in the refused kind 2 request, which shows that the kind alone was the
  // reason there.
  ASSERT_EQ(SendEngineRequest(RequestKind::ActivateFile, 1, path, answer), RequestOutcome::Answered);
  EXPECT_EQ(answer, "1");
  EXPECT_EQ(engine_->Send("status").output.substr(0, 9), "wheels 2\n");
}

TEST_F(HubSendTest, StatusUsageAndNoEngine) {
  engine_ = std::make_unique<test::EngineProcess>(FilesWith(""));
  const test::CommandRun status = engine_->Send("status");
  EXPECT_EQ(status.exitCode, 0);
  EXPECT_EQ(status.output,
            "wheels 2\ngaze 0 wyłączony (gazeEnabled = false)\nvoice 0 wyłączony (voiceEnabled = false)\n"
            "phrases 316\nlabels -1 brak\n");
  for (const char* wrong : {"", "say", "activate", "activate a b", "status now", "play"}) {
    const test::CommandRun run = engine_->Send(std::string(wrong) + " 2>&1");
    // 64 is the customary EX_USAGE of sysexits.h, distinct from 1 for a refusal and 2 for no
    // engine.
    EXPECT_EQ(run.exitCode, 64) << wrong;
    EXPECT_EQ(run.output.substr(0, 7), "usage: ") << wrong;
  }
  // Copied out before the reset, because the engine object is gone by the time the sender is
  // pointed at this folder.
  const std::string runtime = engine_->runtimeFolder();
  engine_.reset();
  const test::CommandRun gone = test::RunCommand("XDG_RUNTIME_DIR=" + runtime + " " + test::SendCommand("say kliknij 2>&1"));
  EXPECT_EQ(gone.output, "Virelo is not running\n");
  EXPECT_EQ(gone.exitCode, 2);
  EXPECT_EQ(test::RunCommand("env -u XDG_RUNTIME_DIR " + test::SendCommand("status 2>&1")).exitCode, 2);
}

}  // namespace
}  // namespace virelo
