#include <cstdio>
#include <cstdlib>

#include "engine/config/engine_config.h"
#include "engine/core/control_api.h"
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
#include "engine/voice/voice_thread.h"

namespace virelo {

namespace {

// An X client ends when its server goes away (Xlib and Qt's do): the engine stops its workers and
// ends the process. No box can show without the display, so the reason goes to standard error.
void EndWithTheDisplay() {
  std::fputs("Virelo: połączenie z ekranem (serwerem X) zostało zerwane.\n", stderr);
  OverlayEngineStop();
  std::exit(1);
}

}  // namespace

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
  StartWorker(state.voiceThread, state.voiceBody ? state.voiceBody : VoiceThread);
}

bool EngineInit() {
  EngineState& state = Engine();
  LoadConfiguration();

  AttachEventLoop(HubHandleMessage);
  if (!OpenEngineDisplay()) {
    // Without a display there is no hotkey to take, no wheel to show and no input to send.
    ShowWarning(u"Virelo", u"Nie udało się połączyć z ekranem (serwerem X). Sprawdź zmienną DISPLAY.");
    return false;
  }
  CreateEngineWindows();
  OnEngineDisplayLost(EndWithTheDisplay);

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
    state.voiceStatus.store(VoiceOff);
  }
  return true;
}

}  // namespace virelo
