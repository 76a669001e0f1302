#include "tests/voice/voice_run_fixture.h"

#include <glib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/config/text.h"
#include "engine/core/control_api.h"
#include "engine/core/configuration_loading.h"
#include "engine/core/engine_control.h"
#include "engine/core/engine_state.h"
#include "engine/platform/event_loop.h"
#include "engine/voice/phrase_list.h"
#include "tests/support/files.h"

namespace virelo::test {

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kMarker = 0x9fff;
bool markerSeen = false;

// The marker ends DeliverPosted's wait and is kept out of posted(), so tests can compare that list
// exactly.
void Collect(uint32_t message, intptr_t wParam, intptr_t lParam) {
  if (message == kMarker) {
    markerSeen = true;
    return;
  }
  VoiceRunTest::posted().push_back({message, wParam, lParam});
}

}  // namespace

// Static because Collect is a plain function without a fixture at hand. The list outlives a
// fixture and is not cleared here.
std::vector<HubMessage>& VoiceRunTest::posted() {
  static std::vector<HubMessage> messages;
  return messages;
}

VoiceRunTest::VoiceRunTest() {
  fs::copy_file(fs::path(VIRELO_PROGRAM_FOLDER) / "virelo-voice-host", fs::path(program()) / "virelo-voice-host");
  setenv("VIRELO_STANDIN_FOLDER", standin().c_str(), 1);
  Engine().programFolder = FromUtf8(program());
  Engine().configFolder = FromUtf8(config());
  WriteConfig("");
}

// The worker is stopped in the destructor's body, while the temporary folders still exist; as
// members they are destroyed after it.
VoiceRunTest::~VoiceRunTest() { StopWorker(Engine().voiceThread, kVoiceStopWaitMs); }

void VoiceRunTest::WriteConfig(const std::string& members) {
  members_ = members;
  WriteConfigFile();
}

// Both member strings bring their own leading comma, so either may be empty and the JSON stays
// valid: with both empty the file ends in "voiceEnabled":true}.
void VoiceRunTest::WriteConfigFile() const {
  WriteFile(config() + "/config.json", "{\"gazeEnabled\":false,\"voiceEnabled\":true" + members_ + standInMembers_ + "}");
}

void VoiceRunTest::UseStandIn(StandIn standIn) {
  const char* library = standIn == StandIn::WithSetGrammar    ? VIRELO_STANDIN_SET_GRM_LIBRARY
                        : standIn == StandIn::WithoutFindWord ? VIRELO_STANDIN_NO_FIND_WORD_LIBRARY
                                                              : VIRELO_STANDIN_LIBRARY;
  // An existing folder is no error, so a test may call UseStandIn once per round of a loop.
  fs::create_directory(fs::path(config()) / "model");
  standInMembers_ = std::string(",\"voiceModel\":\"model\",\"voiceDllPath\":\"") + library + "\"";
  WriteConfigFile();
}

void VoiceRunTest::StartVoice() {
  // The receiver is attached before the thread starts, so that nothing the run posts lacks one.
  AttachEventLoop(Collect);
  LoadConfiguration();
  RebuildPhraseList();
  StartVoiceThread();
}

void VoiceRunTest::SwitchVoiceOff() {
  // Writes past members_ and standInMembers_, which keep their values; the next WriteConfig or
  // UseStandIn switches voice on in the file again.
  WriteFile(config() + "/config.json", "{\"gazeEnabled\":false,\"voiceEnabled\":false}");
  OverlayReloadConfig();
}

bool VoiceRunTest::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    // Checked after done(), so even a limit of zero gives the condition one look.
    if (std::chrono::steady_clock::now() > deadline) return false;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

bool VoiceRunTest::WaitForStatus(const std::u16string& text, std::chrono::milliseconds limit) {
  return WaitUntil([&] { return std::u16string(OverlayVoiceStatus()) == text; }, limit);
}

void VoiceRunTest::DeliverPosted() {
  markerSeen = false;
  // Messages are delivered in the order they were posted, so once the marker is seen, those before
  // it have been collected.
  PostToMain(kMarker, 0, 0);
  WaitUntil([] { return markerSeen; });
}

std::vector<std::string> VoiceRunTest::Calls(const std::string& prefix) const {
  std::vector<std::string> lines;
  std::istringstream log(ReadFile(standin() + "/calls.log"));
  for (std::string line; std::getline(log, line);) {
    if (line.starts_with(prefix)) lines.push_back(line);
  }
  return lines;
}

void VoiceRunTest::PutStandInFile(const std::string& name, const std::string& content) {
  // Whole or not at all: the stand-in reads it from another process.
  WriteFile(standin() + "/" + name + ".new", content);
  fs::rename(fs::path(standin()) / (name + ".new"), fs::path(standin()) / name);
}

bool VoiceRunTest::StandInFileExists(const std::string& name) const {
  return fs::exists(fs::path(standin()) / name);
}

bool VoiceRunTest::FinishUtterance(const std::string& result) {
  PutStandInFile("result", result);
  if (!WaitUntil([&] { return !StandInFileExists("result"); })) return false;
  const size_t blocks = Calls("accept ").size();
  return WaitUntil([&] { return Calls("accept ").size() > blocks; });
}

}  // namespace virelo::test
