/*
 * Answers requests that arrive from other programs through the request socket. AnswerEngineRequest
 * picks the work by kind: a wheels file is loaded, a text goes to the same dispatch as recognised
 * speech, and a status is put together from the engine's record. The answers are plain text, and
 * an empty one for a file means that the real answer follows later.
 */
#include "engine/core/engine_requests.h"

#include <optional>

#include "engine/config/text.h"
#include "engine/core/control_api.h"
#include "engine/core/engine_control.h"
#include "engine/core/engine_state.h"
#include "engine/core/hub.h"
#include "engine/core/messages.h"
#include "engine/core/status.h"
#include "engine/core/wheels_file_loading.h"
#include "engine/platform/request_socket.h"
#include "engine/pointing/scan_outcome.h"
#include "engine/voice/dispatch.h"

namespace virelo {

namespace {

constexpr char kHeldBack[] = "held back (wheel phrases need the wheel shown)";

// Being held back outranks the rest, as nothing else would tell it from a text without a match.
// Indexes are given as posted, counted from 0: wParam 2 with lParam 0 reads "wheel 2 function 0".
std::string Describe(const std::optional<PostedMessage>& posted, bool heldBack) {
  if (heldBack) return kHeldBack;
  if (!posted) return "no match";
  switch (posted->message) {
    case WM_OVERLAY_COMMAND: return "command " + std::to_string(posted->wParam);
    case WM_OVERLAY_RUN_ACTION:
      return "wheel " + std::to_string(posted->wParam) + " function " + std::to_string(posted->lParam);
    case WM_OVERLAY_RUN_VOICE_ACTION: return "voice command " + std::to_string(posted->wParam);
  }
  return "no match";
}

std::string Status() {
  const EngineState& engine = Engine();
  const int gaze = engine.gazeStatus.load(), voice = engine.voiceStatus.load();
  // Each code with the text of that same value, though a worker may change it meanwhile.
  return "wheels " + std::to_string(OverlayWheelCount()) + "\ngaze " + std::to_string(gaze) + " " +
         ToUtf8(GazeStatusText(gaze)) + "\nvoice " + std::to_string(voice) + " " + ToUtf8(VoiceStatusText(voice)) +
         "\nphrases " + std::to_string(OverlayVoicePhraseCount()) + "\n" +
         LabelsStatusLine(engine.labelsOutcome.load(), engine.labelsCount.load());
}

}  // namespace

std::string AnswerEngineRequest(uint32_t kind, uint32_t number, std::string_view data) {
  switch (static_cast<RequestKind>(kind)) {
    case RequestKind::ActivateFile: {
      const std::optional<std::u16string> path = HandedOverPath(number, data);
      // The empty string leaves the request open until the worker's wheels are taken; a load that
      // cannot start is answered "0" at once.
      if (!path) return "0";
      // Read on a worker where the answer may wait until its wheels are taken.
      if (RequestAnswerMayWait()) return StartHandedOverFileLoad(*path) ? std::string() : "0";
      // Here the file is read within this call, so the result is known when it returns.
      return ActivateWheelsFile(*path) ? "1" : "0";
    }
    case RequestKind::Text: {
      bool heldBack = false;
      const std::optional<PostedMessage> posted = DispatchRecognisedText(data, &heldBack);
      // The answer names what was posted, not what it led to: the hub handles the message
      // afterwards.
      return Describe(posted, heldBack);
    }
    case RequestKind::Status: return Status();
  }
  // A kind outside the enumeration ends up here with an empty answer.
  return {};
}

}  // namespace virelo
