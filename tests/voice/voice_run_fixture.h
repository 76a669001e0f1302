#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace virelo::test {

struct HubMessage {
  uint32_t message;
  intptr_t wParam;
  intptr_t lParam;
  bool operator==(const HubMessage&) const = default;
};

// A voice run of the engine in this test process, with a fresh program folder that holds
// virelo-voice-host and a configuration folder of its own. What the run posts to the main window is collected in posted(). Each test
// runs in a process of its own, so the engine's one state starts new every time.
class VoiceRunTest : public ::testing::Test {
 public:
  static std::vector<HubMessage>& posted();

 protected:
  VoiceRunTest();
  ~VoiceRunTest() override;

  // config.json with voice on, gaze off, and the given members added (",\"voiceModel\":...").
  void WriteConfig(const std::string& members);
  enum class StandIn { LikeThePackagedLibrary, WithSetGrammar, WithoutFindWord };
  // A stand-in library, recording into standin(), as voiceDllPath, and a model folder "model".
  void UseStandIn(StandIn standIn = StandIn::LikeThePackagedLibrary);
  // Reads the files and starts the voice thread as the engine's start-up does; what it posts is
  // collected in posted().
  void StartVoice();
  // Switches voice off through config.json and a reload.
  void SwitchVoiceOff();

  // Pumps the engine's event loop until done() or the limit.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));
  bool WaitForStatus(const std::u16string& text, std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Everything posted before this call has been delivered once it returns.
  void DeliverPosted();

  // Lines of the stand-in's call log that start with prefix.
  std::vector<std::string> Calls(const std::string& prefix) const;
  // Makes the stand-in finish an utterance with this final result at its next block, and waits
  // until a later block was given, so that the result has been handled.
  bool FinishUtterance(const std::string& result);
  void PutStandInFile(const std::string& name, const std::string& content = {});
  bool StandInFileExists(const std::string& name) const;

  const std::string& program() const { return program_.path(); }
  const std::string& config() const { return config_.path(); }
  const std::string& standin() const { return standin_.path(); }

 private:
  TempFolder program_;
  TempFolder config_;
  TempFolder standin_;
  void WriteConfigFile() const;
  std::string members_;
  std::string standInMembers_;
};

}  // namespace virelo::test
