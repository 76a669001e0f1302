#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/restart_backoff.h"
#include "engine/platform/helper_process.h"
#include "engine/voice/host_deadlines.h"
#include "engine/voice/host_protocol.h"

namespace virelo {

// The speech library as the voice thread sees it: run in the helper program virelo-voice-host,
// so that a crash inside the library ends only the helper. Every call has a deadline; a helper
// that dies or misses one is killed, the call gets its guarded result, and the next call starts
// the helper again after the restart backoff, first repeating the set-up (library, model, and a
// recogniser with the latest grammar). After a few faults in a row the host gives up. Every wait
// for the helper gives up when stop is raised.
class RecogniserHost {
 public:
  // Faults in a row, without a healthy minute between them, after which the host gives up.
  static constexpr int kFaultsBeforeGivingUp = 5;

  RecogniserHost(std::u16string program, const std::atomic<bool>& stop, HostDeadlines deadlines = {});
  // Lets the helper free the recogniser and the model, then ends it.
  ~RecogniserHost();
  RecogniserHost(const RecogniserHost&) = delete;
  RecogniserHost& operator=(const RecogniserHost&) = delete;

  enum class Library { Loaded, Missing, Incomplete, NoHelper, Faulted };
  // Tries the paths in order; the first that loads is used.
  Library LoadLibrary(std::vector<std::string> paths);
  // False also once the library's find-word failed for the loaded model: then it counts as absent.
  bool HasFindWord() const { return (features_ & LibraryFeature::HasFindWord) != 0 && !findWordFailed_; }
  bool LoadModel(std::string folder);
  // The library's answer for a word of the loaded model, asked once per word; 0 (known) when the
  // helper could not answer.
  int FindWord(const char* word);
  // Frees the recogniser held so far and creates one limited to the grammar.
  bool NewRecogniser(const std::string& grammar);
  // Gives the live recogniser a new grammar; false also when the library cannot do that.
  bool SetGrammar(const std::string& grammar);
  // 1 when an utterance ended (its final result is then Result()), -1 on a fault or while the
  // helper waits to be started again (the block is dropped rather than the capture held up).
  int AcceptWaveform(std::span<const uint8_t> audio);
  // The final result of the last utterance, valid until the next call.
  std::string_view Result() const { return answer_; }

  // The last call failed because the helper died or missed its deadline.
  bool LastCallFaulted() const { return lastCallFaulted_; }
  // The last call was answered by the helper.
  bool LastCallAnswered() const { return lastCallAnswered_; }
  // The latest fault was a missed deadline rather than a death.
  bool LastFaultWasStall() const { return lastFaultWasStall_; }
  int FaultsInARow() const { return backoff_.failuresInARow; }
  // The library kept failing; no call reaches it any more.
  bool GaveUp() const { return gaveUp_; }
  // Worth calling again after a fault: the host has not given up and nobody asked to stop.
  bool MayRetry() const { return !gaveUp_ && !stop_.load(); }
  // How often the helper was started.
  int Starts() const { return starts_; }

 private:
  enum class Reply { Answered, Fault, Stopped };
  // Sends the request to a running helper and reads its answer into value and answer_.
  Reply Exchange(HostCall call, std::string_view payload, int32_t& value, int deadlineMs);
  // Starts the helper when it is not running, waiting out the backoff when waitForRestart.
  bool EnsureHelper(bool waitForRestart);
  // The same, starting the helper first when it is not running.
  Reply Call(HostCall call, std::string_view payload, int32_t& value, int deadlineMs, bool waitForRestart = true);
  void NoteFault(bool stalled);

  std::u16string program_;
  const std::atomic<bool>& stop_;
  HostDeadlines deadlines_;
  HelperProcess helper_;
  int starts_ = 0;
  std::string answer_;

  RestartBackoff backoff_;
  uint64_t helperStartedMs_ = 0;
  uint64_t restartAtMs_ = 0;
  int faults_ = 0;
  bool gaveUp_ = false;
  bool lastCallFaulted_ = false;
  bool lastCallAnswered_ = false;
  bool lastFaultWasStall_ = false;

  // What a new helper is given before the call that needed it.
  std::string libraryPaths_;
  uint8_t features_ = 0;
  std::string modelFolder_;
  std::string grammar_;
  bool haveRecogniser_ = false;
  std::unordered_map<std::string, int> knownWords_;
  bool findWordFailed_ = false;
};

}  // namespace virelo
