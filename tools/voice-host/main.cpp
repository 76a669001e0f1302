// virelo-voice-host: runs the speech library for the engine's voice thread, so that a crash
// inside the library ends only this process. It serves the requests of engine/voice/host_protocol.h
// on descriptor 3 and ends when the engine closes the channel.
#include <cstring>
#include <string>
#include <string_view>

#include "engine/platform/dynamic_library.h"
#include "engine/platform/helper_channel.h"
#include "engine/voice/host_protocol.h"

namespace {

using namespace virelo;

// Left incomplete because this program only passes pointers to them back and forth; the library
// creates and frees the objects.
struct VoskModel;
struct VoskRecognizer;

// The library's functions; the optional ones may be null.
struct SpeechLibrary {
  void (*setLogLevel)(int) = nullptr;
  VoskModel* (*modelNew)(const char*) = nullptr;
  void (*modelFree)(VoskModel*) = nullptr;
  VoskRecognizer* (*recognizerNewGrm)(VoskModel*, float, const char*) = nullptr;
  void (*recognizerSetGrm)(VoskRecognizer*, const char*) = nullptr;
  int (*acceptWaveform)(VoskRecognizer*, const char*, int) = nullptr;
  const char* (*result)(VoskRecognizer*) = nullptr;
  void (*recognizerFree)(VoskRecognizer*) = nullptr;
  int (*findWord)(VoskModel*, const char*) = nullptr;
};

SpeechLibrary speech;
bool libraryLoaded = false;
// Both objects are owned here and null when absent. The recognizer is built from the model, so it
// has to be freed first. Requests are served one at a time, so this state needs no lock.
VoskModel* model = nullptr;
VoskRecognizer* recognizer = nullptr;

template <typename Function>
void Find(void* library, const char* name, Function& function) {
  // The cast takes its type from the field passed in. Nothing checks it against the library, so
  // the signatures in SpeechLibrary must match the real functions.
  function = reinterpret_cast<Function>(DynamicLibrarySymbol(library, name));
}

// Sends one frame, the header and then the payload, with the value in the header's call field; -1
// travels as 0xFFFFFFFF. False means the channel could not be written, which ends the loop in
// main.
bool Answer(int32_t value, std::string_view payload = {}) {
  // An oversized payload is dropped before the header is built, so the announced size still
  // matches the bytes that follow.
  if (payload.size() > kMaxAnswerBytes) payload = {};
  const FrameHeader header{static_cast<uint32_t>(value), static_cast<uint32_t>(payload.size())};
  return helper_channel::WriteAll(std::string_view(reinterpret_cast<const char*>(&header), sizeof header)) &&
         helper_channel::WriteAll(payload);
}

// The candidates are paths separated by NUL, tried in order until one loads. For "a\0b" the first
// pass takes "a" and leaves "b"; the second finds no separator, takes the rest and empties the
// list.
bool LoadLibrary(std::string_view candidates) {
  void* library = nullptr;
  while (library == nullptr && !candidates.empty()) {
    const size_t end = candidates.find('\0');
    const std::string path(candidates.substr(0, end));
    candidates.remove_prefix(end == std::string_view::npos ? candidates.size() : end + 1);
    if (!path.empty()) library = LoadDynamicLibrary(path);
  }
  if (library == nullptr) return Answer(LibraryMissing);
  Find(library, "vosk_set_log_level", speech.setLogLevel);
  Find(library, "vosk_model_new", speech.modelNew);
  Find(library, "vosk_model_free", speech.modelFree);
  Find(library, "vosk_recognizer_new_grm", speech.recognizerNewGrm);
  Find(library, "vosk_recognizer_set_grm", speech.recognizerSetGrm);
  Find(library, "vosk_recognizer_accept_waveform", speech.acceptWaveform);
  Find(library, "vosk_recognizer_result", speech.result);
  Find(library, "vosk_recognizer_free", speech.recognizerFree);
  Find(library, "vosk_model_find_word", speech.findWord);
  // Only the functions the host cannot work without are checked. Returning here leaves
  // libraryLoaded false, so later calls get 0 and never reach a null pointer.
  if (!speech.modelNew || !speech.modelFree || !speech.recognizerNewGrm || !speech.acceptWaveform ||
      !speech.result || !speech.recognizerFree) {
    return Answer(LibraryIncomplete);
  }
  // The packaged library still prints its error lines at -1; -3 keeps it quiet.
  if (speech.setLogLevel) speech.setLogLevel(-3);
  libraryLoaded = true;
  // One byte of flags tells the engine which optional functions were found.
  const char features = static_cast<char>((speech.findWord ? HasFindWord : 0) | (speech.recognizerSetGrm ? HasSetGrammar : 0));
  return Answer(LibraryLoaded, std::string_view(&features, 1));
}

// Resetting the pointer lets this be called again, or with no recognizer at all, without freeing
// twice.
void FreeRecognizer() {
  if (recognizer != nullptr) speech.recognizerFree(recognizer);
  recognizer = nullptr;
}

// Requests that cannot be carried out are still answered, so the engine gets one answer for each;
// the result only says whether that answer could be written.
bool Serve(HostCall call, const std::string& payload) {
  if (call == HostCall::LoadLibrary) return LoadLibrary(payload);
  if (!libraryLoaded) return Answer(0);
  switch (call) {
    case HostCall::LoadModel:
      // The old recognizer refers to the old model, so it goes first. If the new model fails to
      // load, both stay null and later requests find nothing to work with.
      FreeRecognizer();
      if (model != nullptr) speech.modelFree(model);
      model = speech.modelNew(payload.c_str());
      return Answer(model != nullptr ? 1 : 0);
    case HostCall::FindWord:
      return Answer(model != nullptr && speech.findWord ? speech.findWord(model, payload.c_str()) : 0);
    case HostCall::NewRecogniser:
      FreeRecognizer();
      // Without a model the recognizer stays null after the call above, and the answer is 0. Audio
      // sent later must be sampled at 16000 Hz.
      if (model != nullptr) recognizer = speech.recognizerNewGrm(model, 16000.0f, payload.c_str());
      return Answer(recognizer != nullptr ? 1 : 0);
    case HostCall::SetGrammar:
      if (recognizer == nullptr || !speech.recognizerSetGrm) return Answer(0);
      speech.recognizerSetGrm(recognizer, payload.c_str());
      return Answer(1);
    case HostCall::AcceptWaveform: {
      if (recognizer == nullptr) return Answer(-1);
      const int finished = speech.acceptWaveform(recognizer, payload.data(), static_cast<int>(payload.size()));
      // Only 1 means an utterance is complete and has a result to fetch; other values go back
      // without a payload.
      if (finished != 1) return Answer(finished);
      const char* result = speech.result(recognizer);
      return Answer(1, result != nullptr ? std::string_view(result) : std::string_view());
    }
    default:
      return Answer(0);
  }
}

}  // namespace

int main() {
  std::string payload;
  FrameHeader header;
  // The size is checked before the buffer grows. A larger one ends the loop, since its unread
  // payload would otherwise be taken for the next header.
  while (helper_channel::ReadExactly(reinterpret_cast<char*>(&header), sizeof header) &&
         header.size <= kMaxRequestBytes) {
    payload.resize(header.size);
    if (!helper_channel::ReadExactly(payload.data(), payload.size())) break;
    if (!Serve(static_cast<HostCall>(header.call), payload)) break;
  }
  // Reached when the channel closes or a frame fails; the recognizer is again freed before its
  // model.
  FreeRecognizer();
  if (model != nullptr) speech.modelFree(model);
  return 0;
}
