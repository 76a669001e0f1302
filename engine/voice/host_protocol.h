#pragma once

#include <cstdint>

#include "engine/platform/helper_frames.h"

namespace virelo {

// What the engine and virelo-voice-host say to each other. Every message, either way, is a
// FrameHeader followed by size bytes, its call a HostCall in requests and the result value (a
// signed number) in answers; the host answers each request with one message.
enum class HostCall : uint32_t {
  // Payload: paths to try in order, each ended by a zero byte. Value: a LibraryOutcome; the
  // payload of a loaded library is one byte of LibraryFeature flags.
  LoadLibrary = 1,
  // Payload: the model folder in UTF-8. Value: 1 when the model was loaded.
  LoadModel = 2,
  // Payload: one word. Value: the library's answer, negative for a word the model does not know.
  FindWord = 3,
  // Payload: the JSON grammar. The recogniser held so far is freed. Value: 1 when one was created.
  NewRecogniser = 4,
  // Payload: the JSON grammar. Value: 1 when the live recogniser took it.
  SetGrammar = 5,
  // Payload: audio bytes. Value: the library's answer; with 1 the payload is the final result.
  AcceptWaveform = 6,
};

enum LibraryOutcome : int32_t { LibraryLoaded = 0, LibraryMissing = 1, LibraryIncomplete = 2 };
enum LibraryFeature : uint8_t { HasFindWord = 1, HasSetGrammar = 2 };

// Larger messages are a fault of the side that sent them.
constexpr uint32_t kMaxRequestBytes = 64u << 20;
constexpr uint32_t kMaxAnswerBytes = 1u << 20;

}  // namespace virelo
