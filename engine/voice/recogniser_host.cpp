/*
 * Each public call goes through Call, which gets a helper running through EnsureHelper and then
 * trades one request for one answer in Exchange. Set-up calls store their arguments only once they
 * succeed, and EnsureHelper replays what is stored into a fresh helper. A broken or late exchange
 * ends in NoteFault, which kills the helper, sets the earliest restart time and may give up for
 * good. The answer's payload stays in answer_, which the next exchange overwrites.
 */
#include "engine/voice/recogniser_host.h"

#include <chrono>
#include <thread>
#include <utility>

#include "engine/core/tick_count.h"

namespace virelo {

namespace {

// How long a helper may take to free the model and end once asked to.
constexpr int kHelperEndWaitMs = 1000;
// How often a wait for the next start looks at the stop flag.
constexpr auto kStopCheck = std::chrono::milliseconds(20);

HelperProcess::Deadline DeadlineIn(int ms) { return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms); }

}  // namespace

RecogniserHost::RecogniserHost(std::u16string program, const std::atomic<bool>& stop, HostDeadlines deadlines)
    : program_(std::move(program)), stop_(stop), deadlines_(deadlines) {}

RecogniserHost::~RecogniserHost() { helper_.End(kHelperEndWaitMs); }

RecogniserHost::Reply RecogniserHost::Exchange(HostCall call, std::string_view payload, int32_t& value, int deadlineMs) {
  // Nothing has been sent yet, so the helper stays up and no fault is counted.
  if (payload.size() > kMaxRequestBytes) return Reply::Fault;
  const FrameHeader request{static_cast<uint32_t>(call), static_cast<uint32_t>(payload.size())};
  // One deadline covers sending, the answer's header and its payload together, so a helper that
  // trickles bytes cannot stretch the call.
  const HelperProcess::Deadline deadline = DeadlineIn(deadlineMs);
  FrameHeader answer;
  HelperProcess::Transfer transfer =
      helper_.Send(std::string_view(reinterpret_cast<const char*>(&request), sizeof request), payload, stop_, deadline);
  if (transfer == HelperProcess::Transfer::Complete) {
    transfer = helper_.Receive(reinterpret_cast<char*>(&answer), sizeof answer, stop_, deadline);
  }
  // Checked before the resize, so a broken size never becomes an allocation. The rest of the
  // stream can no longer be matched to requests, hence the helper is ended.
  if (transfer == HelperProcess::Transfer::Complete && answer.size > kMaxAnswerBytes) {
    helper_.End(0);
    transfer = HelperProcess::Transfer::Gone;
  }
  if (transfer == HelperProcess::Transfer::Complete) {
    // resize keeps the capacity, so audio blocks cost no allocation once a result was seen.
    answer_.resize(answer.size);
    transfer = helper_.Receive(answer_.data(), answer_.size(), stop_, deadline);
  }
  switch (transfer) {
    case HelperProcess::Transfer::Complete: value = static_cast<int32_t>(answer.call); return Reply::Answered;
    // A stop is not the helper's failure, so it changes neither the fault count nor the backoff.
    case HelperProcess::Transfer::Stopped: return Reply::Stopped;
    case HelperProcess::Transfer::TimedOut: NoteFault(true); return Reply::Fault;
    case HelperProcess::Transfer::Gone: NoteFault(false); return Reply::Fault;
  }
  return Reply::Fault;
}

void RecogniserHost::NoteFault(bool stalled) {
  helper_.End(0);
  ++faults_;
  const uint64_t now = TickCount();
  restartAtMs_ = now + DelayAfterFailure(backoff_, helperStartedMs_, now);
  lastFaultWasStall_ = stalled;
  // Must follow DelayAfterFailure, the only place here that is given backoff_ to update. gaveUp_
  // is never reset, so this object then stays without a helper.
  if (backoff_.failuresInARow >= kFaultsBeforeGivingUp) gaveUp_ = true;
}

bool RecogniserHost::EnsureHelper(bool waitForRestart) {
  if (helper_.Running()) return true;
  if (gaveUp_ || stop_.load()) return false;
  // A caller that may not wait returns at once; the others sleep in short steps, so a raised stop
  // ends the wait within about one step.
  if (TickCount() < restartAtMs_) {
    if (!waitForRestart) return false;
    while (TickCount() < restartAtMs_) {
      if (stop_.load()) return false;
      std::this_thread::sleep_for(kStopCheck);
    }
  }
  // A program that fails to start is not counted as a fault and sets no delay; LoadLibrary can
  // then report NoHelper.
  if (!helper_.Start(program_)) return false;
  ++starts_;
  helperStartedMs_ = TickCount();
  int32_t value = 0;
  // Uses Exchange rather than Call, which would come back into EnsureHelper and reset the flags of
  // the call being served.
  const auto replay = [&](HostCall call, std::string_view payload, int32_t expected, int deadlineMs) {
    return Exchange(call, payload, value, deadlineMs) == Reply::Answered && value == expected;
  };
  // The order matters: the model needs the library and the recogniser needs the model. Parts not
  // set up so far are skipped, so the very first start replays nothing.
  const bool ready = (libraryPaths_.empty() || replay(HostCall::LoadLibrary, libraryPaths_, LibraryLoaded, deadlines_.loadMs)) &&
                     (modelFolder_.empty() || replay(HostCall::LoadModel, modelFolder_, 1, deadlines_.loadMs)) &&
                     (!haveRecogniser_ || replay(HostCall::NewRecogniser, grammar_, 1, deadlines_.recogniserMs));
  // When Exchange has noted a fault itself, the helper is already ended, and the Running test
  // keeps it from being counted twice.
  if (!ready && helper_.Running()) NoteFault(false);  // a set-up that worked before and now fails
  return ready;
}

RecogniserHost::Reply RecogniserHost::Call(HostCall call, std::string_view payload, int32_t& value, int deadlineMs,
                                           bool waitForRestart) {
  lastCallAnswered_ = false;
  lastCallFaulted_ = false;
  // faults_ only grows, so comparing it afterwards also catches a fault during the replay in
  // EnsureHelper, before this call's own request was sent.
  const int faultsBefore = faults_;
  Reply reply = Reply::Fault;
  if (EnsureHelper(waitForRestart)) {
    reply = Exchange(call, payload, value, deadlineMs);
  } else if (stop_.load()) {
    reply = Reply::Stopped;
  }
  lastCallAnswered_ = reply == Reply::Answered;
  // After giving up no new fault is noted, so a refused call has to be marked as faulted here.
  lastCallFaulted_ = faults_ != faultsBefore || (reply == Reply::Fault && gaveUp_);
  return reply;
}

RecogniserHost::Library RecogniserHost::LoadLibrary(std::vector<std::string> paths) {
  std::string list;
  // Each path keeps its own end mark: "a" and "b" become the four bytes a, 0, b, 0.
  for (const std::string& path : paths) list += path + '\0';
  // Cleared first, so a helper started for this call does not load the earlier library before the
  // new one.
  libraryPaths_.clear();
  int32_t value = 0;
  if (Call(HostCall::LoadLibrary, list, value, deadlines_.loadMs) != Reply::Answered) {
    return lastCallFaulted_ ? Library::Faulted : Library::NoHelper;
  }
  if (value == LibraryMissing) return Library::Missing;
  if (value != LibraryLoaded || answer_.size() != 1) return Library::Incomplete;
  features_ = static_cast<uint8_t>(answer_[0]);
  libraryPaths_ = std::move(list);
  return Library::Loaded;
}

bool RecogniserHost::LoadModel(std::string folder) {
  // The recogniser, the cached words and the find-word failure all belong to the old model.
  // Clearing them first also keeps a restart during this call from loading that model again.
  modelFolder_.clear();
  haveRecogniser_ = false;
  knownWords_.clear();
  findWordFailed_ = false;
  int32_t value = 0;
  if (Call(HostCall::LoadModel, folder, value, deadlines_.loadMs) != Reply::Answered || value != 1) return false;
  modelFolder_ = std::move(folder);
  return true;
}

int RecogniserHost::FindWord(const char* word) {
  if (findWordFailed_) return 0;
  auto known = knownWords_.find(word);
  // Negative answers are cached too, so an unknown word costs one request per model.
  if (known != knownWords_.end()) return known->second;
  int32_t value = 0;
  // A word the helper could not be asked about stays in the grammar, as without the function;
  // a find-word that crashed or hung is not asked again for this model.
  if (Call(HostCall::FindWord, word, value, deadlines_.callMs) != Reply::Answered) {
    if (lastCallFaulted_) findWordFailed_ = true;
    return 0;
  }
  knownWords_.emplace(word, value);
  return value;
}

bool RecogniserHost::NewRecogniser(const std::string& grammar) {
  // The request frees the old recogniser whatever comes of it, so none may be assumed until the
  // answer is 1. It also spares a restarted helper from building the old one first.
  haveRecogniser_ = false;
  int32_t value = 0;
  if (Call(HostCall::NewRecogniser, grammar, value, deadlines_.recogniserMs) != Reply::Answered || value != 1) return false;
  grammar_ = grammar;
  haveRecogniser_ = true;
  return true;
}

bool RecogniserHost::SetGrammar(const std::string& grammar) {
  if ((features_ & LibraryFeature::HasSetGrammar) == 0 || !haveRecogniser_) return false;
  int32_t value = 0;
  // On failure grammar_ keeps the last accepted grammar, and that is what a restarted helper is
  // given.
  if (Call(HostCall::SetGrammar, grammar, value, deadlines_.recogniserMs) != Reply::Answered || value != 1) return false;
  grammar_ = grammar;
  return true;
}

int RecogniserHost::AcceptWaveform(std::span<const uint8_t> audio) {
  int32_t value = 0;
  // The false means audio never sits out the backoff. Once that time has passed, the next block
  // does start the helper and waits for its set-up.
  if (Call(HostCall::AcceptWaveform, std::string_view(reinterpret_cast<const char*>(audio.data()), audio.size()), value,
           deadlines_.callMs, false) != Reply::Answered) {
    // Keeps Result() from returning an earlier or half-read answer.
    answer_.clear();
    return -1;
  }
  return value;
}

}  // namespace virelo
