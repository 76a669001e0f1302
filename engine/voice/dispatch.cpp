/*
 * Turns recognised text into at most one message for the main window. The phrase is looked up
 * under phraseLock, its fields choose the message, and posting happens after the lock is released.
 */
#include "engine/voice/dispatch.h"

#include <mutex>

#include "engine/core/engine_state.h"
#include "engine/core/messages.h"
#include "engine/platform/event_loop.h"

namespace virelo {

std::optional<PostedMessage> DispatchRecognisedText(std::string_view utf8, bool* heldBack) {
  if (heldBack != nullptr) *heldBack = false;
  if (utf8.empty()) return std::nullopt;
  EngineState& engine = Engine();
  VoicePhrase match;
  {
    std::lock_guard lock(engine.phraseLock);
    const int32_t found = FindPhrase(engine.phraseIndex, engine.phraseList, utf8);
    if (found < 0) return std::nullopt;
    // A reference into the shared list, good only under the lock; hence the copies into match.
    const VoicePhrase& phrase = engine.phraseList[found];
    match.command = phrase.command;
    match.wheel = phrase.wheel;
    match.action = phrase.action;
  }
  PostedMessage posted;
  // The order matters: a non-zero command wins whatever the wheel, then wheel -2 marks a voice
  // command, and the rest need voiceGlobal or a shown wheel.
  if (match.command != 0) {
    posted = {WM_OVERLAY_COMMAND, match.command, 0};
  } else if (match.wheel == -2) {
    posted = {WM_OVERLAY_RUN_VOICE_ACTION, match.action, 0};
  } else if (engine.voiceGlobal.load() || engine.wheelView.visible.load()) {
    posted = {WM_OVERLAY_RUN_ACTION, match.wheel, match.action};
  } else {
    if (heldBack != nullptr) *heldBack = true;
    return std::nullopt;
  }
  PostToMain(posted.message, posted.wParam, posted.lParam);
  return posted;
}

}  // namespace virelo
