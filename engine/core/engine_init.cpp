#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/config/engine_config.h"
#include "engine/config/stale_temporaries.h"
#include "engine/config/starter_files.h"
#include "engine/core/configuration_loading.h"
#include "engine/core/control_api.h"
#include "engine/core/engine_control.h"
#include "engine/core/engine_requests.h"
#include "engine/core/engine_state.h"
#include "engine/core/engine_thread.h"
#include "engine/core/hub.h"
#include "engine/core/status.h"
#include "engine/core/warning.h"
#include "engine/gaze/gaze_thread.h"
#include "engine/platform/event_loop.h"
#include "engine/platform/file_system.h"
#include "engine/platform/hotkey.h"
#include "engine/platform/memory.h"
#include "engine/platform/request_socket.h"
#include "engine/platform/windows.h"
#include "engine/pointing/screen_grid.h"
#include "engine/voice/voice_paths.h"
#include "engine/voice/voice_thread.h"
#include "engine/wheel/wheel_drawing.h"

namespace virelo {

namespace {

// An X client ends when its server goes away (Xlib and Qt's do): the engine stops its workers and
// ends the process. No box can show without the display, so the reason goes to standard error.
void EndWithTheDisplay() {
  std::fputs("Virelo: połączenie z ekranem (serwerem X) zostało zerwane.\n", stderr);
  OverlayEngineStop();
  std::exit(1);
}

// Fonts, text layouts, the wheel's pieces and the first grid are made in advance, once whoever
// started the engine has had time to show its own window: the first wheel or grid then shows at
// once, and the start itself waits for none of it.
constexpr int kWarmUpDelayMs = 300;

unsigned warmUpTimer = 0;

void WarmUp() {
  warmUpTimer = 0;
  if (!Engine().wheelView.visible) WarmWheelDrawing();
  PrepareGrid();
}

}  // namespace

void LeaveOutWarmUp() {
  StopTimer(warmUpTimer);
  warmUpTimer = 0;
}

void StartGazeThread() {
  EngineState& state = Engine();
  if (WorkerHandleHeld(state.gazeThread)) return;
  WorkerBody body = state.gazeBody;
  if (!body) {
    // Taken now, on the GUI thread that owns the settings; a reload does not change a running search.
    GazeRunSettings settings;
    settings.search.explicitPath = state.settings.gazeDllPath;
    settings.search.programFolder = EngineProgramFolder();
    settings.hostProgram = JoinPath(settings.search.programFolder, u"virelo-gaze-host");
    body = [settings = std::move(settings)](const std::atomic<bool>& stop) { GazeThread(settings, stop); };
  }
  // A run queued behind one that outlived its stop is already searching, as far as anyone can see.
  // Set before the start, so that it never overwrites what a quick run says.
  const int before = state.gazeStatus.load();
  SetWorkerStatus(state.gazeStatus, GazeSearching);
  if (!StartWorker(state.gazeThread, std::move(body))) SetWorkerStatus(state.gazeStatus, before);
}

void StartVoiceThread() {
  EngineState& state = Engine();
  if (WorkerHandleHeld(state.voiceThread)) return;
  state.voiceModelFolder = ModelFolder(EngineConfigFolder(), state.settings.voiceModel);
  WorkerBody body = state.voiceBody;
  if (!body) {
    body = [settings = CurrentVoiceRunSettings()](const std::atomic<bool>& stop) { VoiceThread(settings, stop); };
  }
  // Shown at once, also while the new run waits for an old one to end.
  const int before = state.voiceStatus.load();
  SetWorkerStatus(state.voiceStatus, VoiceLoading);
  if (!StartWorker(state.voiceThread, std::move(body))) SetWorkerStatus(state.voiceStatus, before);
}

bool EngineInit() {
  EngineState& state = Engine();
  KeepEngineThread();
  // A start after a stop runs anew.
  state.engineStopped = false;
  KeepLargeBlocksReturnable();
  RemoveStaleTemporaries(EngineConfigFolder());
  // The starter files exist from the start on, whoever looks; they are small.
  WriteDefaultFiles(EngineConfigFolder());
  // Until the files are read, so that nothing ever meets a wheel-less engine.
  state.wheels.assign(1, FallbackWheel());

  AttachEventLoop(HubHandleMessage);
  if (!OpenEngineDisplay()) {
    // Without a display there is no hotkey to take, no wheel to show and no input to send; the
    // files are read all the same, as there is no window to wait for them.
    ShowWarning(u"Virelo", u"Nie udało się połączyć z ekranem (serwerem X). Sprawdź zmienną DISPLAY.");
    LoadConfiguration();
    return false;
  }
  CreateEngineWindows();
  OnEngineDisplayLost(EndWithTheDisplay);
  warmUpTimer = RunOnceAfter(kWarmUpDelayMs, WarmUp);
  state.engineStarted = true;
  // The settings (a small file) come at once, so the hotkey and the workers start as the host's
  // window does; the wheels and phrases follow once read aside, whatever their files weigh.
  ReadSettingsFile(EngineConfigFolder(), state.settings);
  state.keyHold.store(state.settings.keyHold);
  state.voiceGlobal.store(state.settings.voiceGlobal);
  FollowConfiguration();
  StartConfigurationRead([] { StartRequestSocket(AnswerEngineRequest); });
  return true;
}

}  // namespace virelo
