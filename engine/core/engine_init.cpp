#include "engine/config/engine_config.h"
#include "engine/core/engine_control.h"
#include "engine/core/engine_state.h"
#include "engine/core/hub.h"
#include "engine/core/status.h"
#include "engine/core/warning.h"
#include "engine/gaze/gaze_thread.h"
#include "engine/platform/event_loop.h"
#include "engine/platform/hotkey.h"
#include "engine/platform/windows.h"
#include "engine/voice/phrase_list.h"
#include "engine/voice/voice_status.h"
#include "engine/voice/voice_thread.h"

namespace virelo {

void LoadConfiguration() {
  EngineState& state = Engine();
  if (state.programFolder.empty()) state.programFolder = ProgramFolder();
  LoadEngineConfig(state.programFolder, state.settings, state.wheels, state.voiceCommands);
  state.voiceGlobal.store(state.settings.voiceGlobal);
  state.keyHold.store(state.settings.keyHold);
  state.wheelView.currentWheel = 0;
}

void StartGazeThread() {
  EngineState& state = Engine();
  StartWorker(state.gazeThread, state.gazeBody ? state.gazeBody : GazeThread);
}

void StartVoiceThread() {
  EngineState& state = Engine();
  if (WorkerHandleHeld(state.voiceThread)) return;
  // Shown at once, also while the new run waits for an old one to end.
  SetVoiceStatus(VoiceLoading);
  WorkerBody body = state.voiceBody;
  if (!body) {
    body = [settings = CurrentVoiceRunSettings()](const std::atomic<bool>& stop) { VoiceThread(settings, stop); };
  }
  StartWorker(state.voiceThread, std::move(body));
}

bool EngineInit() {
  EngineState& state = Engine();
  LoadConfiguration();

  AttachEventLoop(HubHandleMessage);
  if (OpenEngineDisplay()) CreateEngineWindows();

  if (!GrabHotkey(state.settings.toggleKeyName.vk, HubHotkey)) {
    ShowWarning(u"Virelo", u"Nie udało się zarejestrować globalnego skrótu '" + state.settings.toggleKey +
                               u"'.\nByć może inny program już go używa.");
  }

  if (state.settings.gazeEnabled) {
    StartGazeThread();
  } else {
    state.gazeStatus.store(GazeOff);
  }
  RebuildPhraseList();
  if (state.settings.voiceEnabled) {
    StartVoiceThread();
  } else {
    SetVoiceStatus(VoiceOff);
  }
  return true;
}

}  // namespace virelo
