#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/platform/helper_process.h"
#include "engine/voice/host_protocol.h"

namespace virelo {

// The speech library as the voice thread sees it: run in the helper program virelo-voice-host,
// so that a crash inside the library ends only the helper. A call in progress when the helper
// dies gets its guarded result; the next call starts the helper again and first repeats the
// set-up (library, model, and a recogniser with the latest grammar). Every wait for the helper
// gives up when stop is raised.
class RecogniserHost {
 public:
  RecogniserHost(std::u16string program, const std::atomic<bool>& stop);
  // Lets the helper free the recogniser and the model, then ends it.
  ~RecogniserHost();
  RecogniserHost(const RecogniserHost&) = delete;
  RecogniserHost& operator=(const RecogniserHost&) = delete;

  enum class Library { Loaded, Missing, Incomplete, NoHelper };
  // Tries the paths in order; the first that loads is used.
  Library LoadLibrary(std::vector<std::string> paths);
  bool HasFindWord() const { return (features_ & LibraryFeature::HasFindWord) != 0; }
  bool LoadModel(std::string folder);
  // The library's answer for a word of the loaded model, asked once per word.
  int FindWord(const char* word);
  // Frees the recogniser held so far and creates one limited to the grammar.
  bool NewRecogniser(const std::string& grammar);
  // Gives the live recogniser a new grammar; false also when the library cannot do that.
  bool SetGrammar(const std::string& grammar);
  // 1 when an utterance ended (its final result is then Result()), -1 on a fault.
  int AcceptWaveform(std::span<const uint8_t> audio);
  // The final result of the last utterance, valid until the next call.
  std::string_view Result() const { return answer_; }
  // How often the helper was started.
  int Starts() const { return starts_; }

 private:
  bool EnsureHelper();
  // Sends the request to a running helper and reads its answer into value and answer_.
  bool Exchange(HostCall call, std::string_view payload, int32_t& value);
  // The same, starting the helper first when it is not running.
  bool Call(HostCall call, std::string_view payload, int32_t& value);

  std::u16string program_;
  const std::atomic<bool>& stop_;
  HelperProcess helper_;
  int starts_ = 0;
  std::string answer_;

  // What a new helper is given before the call that needed it.
  std::string libraryPaths_;
  uint8_t features_ = 0;
  std::string modelFolder_;
  std::string grammar_;
  bool haveRecogniser_ = false;
  std::unordered_map<std::string, int> knownWords_;
};

}  // namespace virelo
