#include "engine/voice/recogniser_host.h"

#include <utility>

namespace virelo {

namespace {

// How long a helper may take to free the model and end once asked to.
constexpr int kHelperEndWaitMs = 1000;

}  // namespace

RecogniserHost::RecogniserHost(std::u16string program, const std::atomic<bool>& stop)
    : program_(std::move(program)), stop_(stop) {}

RecogniserHost::~RecogniserHost() { helper_.End(kHelperEndWaitMs); }

bool RecogniserHost::Exchange(HostCall call, std::string_view payload, int32_t& value) {
  const FrameHeader request{static_cast<uint32_t>(call), static_cast<uint32_t>(payload.size())};
  if (payload.size() > kMaxRequestBytes) return false;
  FrameHeader answer;
  if (helper_.Send(std::string_view(reinterpret_cast<const char*>(&request), sizeof request), payload, stop_) !=
          HelperProcess::Transfer::Complete ||
      helper_.Receive(reinterpret_cast<char*>(&answer), sizeof answer, stop_) != HelperProcess::Transfer::Complete) {
    return false;
  }
  if (answer.size > kMaxAnswerBytes) {
    helper_.End(0);
    return false;
  }
  // resize keeps the capacity, so audio blocks cost no allocation once a result was seen.
  answer_.resize(answer.size);
  if (helper_.Receive(answer_.data(), answer_.size(), stop_) != HelperProcess::Transfer::Complete) return false;
  value = static_cast<int32_t>(answer.call);
  return true;
}

bool RecogniserHost::EnsureHelper() {
  if (helper_.Running()) return true;
  if (stop_.load() || !helper_.Start(program_)) return false;
  ++starts_;
  int32_t value = 0;
  const bool ready = (libraryPaths_.empty() || (Exchange(HostCall::LoadLibrary, libraryPaths_, value) && value == LibraryLoaded)) &&
                     (modelFolder_.empty() || (Exchange(HostCall::LoadModel, modelFolder_, value) && value == 1)) &&
                     (!haveRecogniser_ || (Exchange(HostCall::NewRecogniser, grammar_, value) && value == 1));
  if (!ready) helper_.End(0);
  return ready;
}

bool RecogniserHost::Call(HostCall call, std::string_view payload, int32_t& value) {
  return EnsureHelper() && Exchange(call, payload, value);
}

RecogniserHost::Library RecogniserHost::LoadLibrary(std::vector<std::string> paths) {
  std::string list;
  for (const std::string& path : paths) list += path + '\0';
  libraryPaths_.clear();
  int32_t value = 0;
  if (!EnsureHelper()) return Library::NoHelper;
  if (!Exchange(HostCall::LoadLibrary, list, value)) return Library::Incomplete;
  if (value == LibraryMissing) return Library::Missing;
  if (value != LibraryLoaded || answer_.size() != 1) return Library::Incomplete;
  features_ = static_cast<uint8_t>(answer_[0]);
  libraryPaths_ = std::move(list);
  return Library::Loaded;
}

bool RecogniserHost::LoadModel(std::string folder) {
  modelFolder_.clear();
  haveRecogniser_ = false;
  knownWords_.clear();
  int32_t value = 0;
  if (!Call(HostCall::LoadModel, folder, value) || value != 1) return false;
  modelFolder_ = std::move(folder);
  return true;
}

int RecogniserHost::FindWord(const char* word) {
  auto known = knownWords_.find(word);
  if (known != knownWords_.end()) return known->second;
  int32_t value = 0;
  // A word the helper could not be asked about stays in the grammar, as without the function.
  if (!Call(HostCall::FindWord, word, value)) return 0;
  knownWords_.emplace(word, value);
  return value;
}

bool RecogniserHost::NewRecogniser(const std::string& grammar) {
  haveRecogniser_ = false;
  int32_t value = 0;
  if (!Call(HostCall::NewRecogniser, grammar, value) || value != 1) return false;
  grammar_ = grammar;
  haveRecogniser_ = true;
  return true;
}

bool RecogniserHost::SetGrammar(const std::string& grammar) {
  if ((features_ & LibraryFeature::HasSetGrammar) == 0 || !haveRecogniser_) return false;
  int32_t value = 0;
  if (!Call(HostCall::SetGrammar, grammar, value) || value != 1) return false;
  grammar_ = grammar;
  return true;
}

int RecogniserHost::AcceptWaveform(std::span<const uint8_t> audio) {
  int32_t value = 0;
  if (!Call(HostCall::AcceptWaveform, std::string_view(reinterpret_cast<const char*>(audio.data()), audio.size()), value)) {
    answer_.clear();
    return -1;
  }
  return value;
}

}  // namespace virelo
