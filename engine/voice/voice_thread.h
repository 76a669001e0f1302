#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "engine/voice/host_deadlines.h"

namespace virelo {

class RecogniserHost;

// The settings a voice run works with, taken when it is started: later changes wait for the
// next run.
struct VoiceRunSettings {
  std::u16string programFolder;  // the library and the helper
  std::u16string configFolder;   // a relatively named model
  std::u16string voiceModel;
  std::u16string voiceDllPath;
  HostDeadlines deadlines;
};

VoiceRunSettings CurrentVoiceRunSettings();
void VoiceThread(const VoiceRunSettings& settings, const std::atomic<bool>& stop);

// One captured block to the recogniser; an utterance it finishes is dispatched, unless stop
// was raised in the meantime.
void RecogniseBlock(RecogniserHost& host, std::span<const uint8_t> block, const std::atomic<bool>& stop);
// Gives the recogniser the current vocabulary when it changed since generation (which is then
// updated). False when no recogniser could be made for it, even after restarting the helper.
bool FollowVocabulary(RecogniserHost& host, uint32_t& generation);

}  // namespace virelo
