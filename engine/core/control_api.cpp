/*
 * Carries out the calls a host makes on the engine: starting, stopping, reloading and asking how
 * things stand. They work on the one record behind Engine(), so a started engine, its wheels and
 * its status are shared by every caller. TakeWheels is the step that puts a newly read set of
 * wheels in place of the old one.
 */
#include "engine/core/control_api.h"

#include <string>

#include "engine/core/configuration_loading.h"
#include "engine/core/engine_control.h"
#include "engine/core/engine_state.h"
#include "engine/core/free_aside.h"
#include "engine/core/status.h"
#include "engine/core/toggle_hotkey.h"
#include "engine/core/voice_status_text.h"
#include "engine/core/warning.h"
#include "engine/core/wheels_file_loading.h"
#include "engine/platform/hotkey.h"
#include "engine/platform/request_socket.h"
#include "engine/platform/windows.h"
#include "engine/voice/phrase_limit.h"
#include "engine/voice/phrase_list.h"
#include "engine/voice/phrase_origins.h"
#include "engine/wheel/wheel_sleep.h"
#include "engine/wheel/wheel_view.h"

namespace virelo {

bool TakeWheels(std::vector<Wheel> loaded) {
  // Wheels without functions go first, so three wheels of which one is empty become two, and the
  // two refusals below still find the current wheels untouched.
  std::erase_if(loaded, [](const Wheel& wheel) { return wheel.actions.empty(); });
  if (loaded.empty()) return false;
  EngineState& state = Engine();
  if (!WheelsWithinPhraseLimit(loaded, state.voiceCommands)) return false;
  state.wheels.swap(loaded);
  // A configuration reading begun before this point finds the count changed and is not taken over
  // these wheels.
  ++state.filesTaken;
  // After the swap, loaded holds the old wheels, which are freed away from this thread.
  FreeAside(std::move(loaded));
  // The old index could lie past the end of a shorter list; 0 exists, because an empty list was
  // refused above.
  state.wheelView.currentWheel = 0;
  state.wheelView.hoverSegment = -1;
  RebuildPhraseList();
  if (state.wheelView.visible) {
    DrawWheel();
    WakeWheelTick();
  }
  return true;
}

}  // namespace virelo

using namespace virelo;

extern "C" {

// A repeated call answers true without a second initialisation. A failed one leaves the flag
// false, so the next call tries again.
bool OverlayEngineStart() {
  EngineState& state = Engine();
  if (state.engineStarted) return true;
  state.engineStarted = EngineInit();
  return state.engineStarted;
}

void OverlayEngineStop() {
  EngineState& state = Engine();
  // Nothing a worker still posts may show or click anything from here on.
  state.engineStopped = true;
  state.scanBusy.exchange(false);
  StopRequestSocket();
  if (state.wheelView.visible) HideWheel();
  HideEngineWindow(EngineWindow::Overlay);
  state.gridVisible = false;
  state.helpVisible = false;
  if (state.labelsVisible) {
    HideEngineWindow(EngineWindow::Overlay);
    state.labelsVisible = false;
  }
  // The workers are asked to end only after the windows are hidden, so waiting for them leaves
  // nothing of the engine on the screen.
  StopWorker(state.gazeThread, kGazeStopWaitMs);
  StopWorker(state.voiceThread, kVoiceStopWaitMs);
  DropToggleKey();
  // The process may go on without the engine, as a test or another host does.
  CloseEngineDisplay();
}

void OverlayReloadConfig() { ReloadConfiguration(); }

bool OverlayActivateWheelFile(const char16_t* path) {
  // A null path is answered with false before anything is read.
  return path != nullptr && ActivateWheelsFile(path);
}

void OverlayToggleWheel() { ToggleWheel(); }

bool OverlayIsWheelVisible() { return Engine().wheelView.visible; }

int OverlayWheelCount() { return static_cast<int>(Engine().wheels.size()); }

const char16_t* OverlayGazeStatus() { return GazeStatusText(Engine().gazeStatus.load()); }

const char16_t* OverlayVoiceStatus() { return CurrentVoiceStatusText(Engine().voiceStatus.load()); }

int OverlayVoicePhraseCount() { return PhraseCount(); }

const char16_t* OverlayVoicePhrases() {
  // Kept outside the call so that the returned pointer outlives it. The next call overwrites the
  // text, and no lock guards it, hence the single calling thread.
  static auto* described = new std::u16string;
  *described = DescribePhraseOrigins();
  return described->c_str();
}

const char16_t* OverlayConfigFolder() { return EngineConfigFolder().c_str(); }

const char16_t* OverlayWheelsFile() { return Engine().activeWheelsFile.c_str(); }

const char16_t* OverlayToggleKey() { return Engine().hotkey.name.c_str(); }

}  // extern "C"
