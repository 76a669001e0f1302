/*
 * Reads the configuration files into a LoadedConfiguration, puts that into the engine state, and
 * then brings the hotkey, workers, phrase list and drawn wheel into line with it. Reading is kept
 * apart from taking so that it can run on another thread while the state changes on the engine
 * thread. The count filesTaken links the two: it is noted before the reading, and a result is
 * dropped if another was taken meanwhile. ReloadConfiguration and StartConfigurationRead are two
 * routes through these same steps.
 */
#include "engine/core/configuration_loading.h"

#include <atomic>
#include <utility>

#include "engine/config/wheels_file.h"
#include "engine/core/active_wheels_file.h"
#include "engine/core/engine_control.h"
#include "engine/core/engine_state.h"
#include "engine/core/engine_thread.h"
#include "engine/core/free_aside.h"
#include "engine/core/status.h"
#include "engine/core/toggle_hotkey.h"
#include "engine/core/warning.h"
#include "engine/core/wheels_file_loading.h"
#include "engine/platform/accessibility.h"
#include "engine/platform/detached_thread.h"
#include "engine/voice/phrase_limit.h"
#include "engine/voice/phrase_list.h"
#include "engine/wheel/wheel_sleep.h"
#include "engine/wheel/wheel_view.h"

namespace virelo {

namespace {

// A reload switches a worker off (status 0) or starts one that is switched on and not held.
void FollowWorkerSwitch(bool enabled, WorkerSlot& slot, int stopWaitMs, std::atomic<int>& status,
                        void (*start)()) {
  if (!enabled && WorkerHandleHeld(slot)) {
    StopWorker(slot, stopWaitMs);
    // Comes after the stop, so it replaces whatever the worker wrote while it was ending.
    SetWorkerStatus(status, 0);
  } else if (enabled && !WorkerHandleHeld(slot)) {
    start();
  }
}

void TakeAndFollow(LoadedConfiguration& loaded) {
  if (TakeConfiguration(loaded)) FollowConfiguration();
}

}  // namespace

// Starts from the previous settings because members missing from config.json keep their values.
// takenBefore must have been noted together with those settings, or the check in TakeConfiguration
// means nothing.
LoadedConfiguration ReadConfiguration(EngineSettings previous, uint64_t takenBefore) {
  LoadedConfiguration loaded;
  loaded.settings = std::move(previous);
  loaded.takenBefore = takenBefore;
  loaded.refused =
      LoadEngineConfig(EngineConfigFolder(), loaded.settings, loaded.wheels, loaded.voiceCommands, &loaded.source);
  return loaded;
}

bool TakeConfiguration(LoadedConfiguration& loaded) {
  EngineState& state = Engine();
  // If two readings both begin at 4, the first one taken makes the count 5, and the second, still
  // carrying 4, is dropped.
  if (state.filesTaken != loaded.takenBefore) return false;
  ++state.filesTaken;
  for (const std::u16string& path : loaded.refused) ShowWarningSoon(u"Virelo", TooManyWheelsText(path));
  state.settings = std::move(loaded.settings);
  // The settings above are taken whatever this returns, and the swaps below run either way; only
  // on true does the active wheels file change.
  if (KeepWithinPhraseLimit(loaded.wheels, loaded.voiceCommands, state.wheels, state.voiceCommands)) {
    TakeWheelsSource(loaded.source);
  }
  // What is in place now and what was refused or replaced change places.
  state.wheels.swap(loaded.wheels);
  state.voiceCommands.swap(loaded.voiceCommands);
  FreeAside(std::move(loaded.wheels), std::move(loaded.voiceCommands));
  // These two fields hold their own copies of settings, so each take has to renew them.
  state.voiceGlobal.store(state.settings.voiceGlobal);
  state.keyHold.store(state.settings.keyHold);
  // The old index could lie past the end of the new list.
  state.wheelView.currentWheel = 0;
  return true;
}

// Only takes the files: workers, hotkey, phrase list and drawing do not follow here.
void LoadConfiguration() {
  LoadedConfiguration loaded = ReadConfiguration(Engine().settings, Engine().filesTaken);
  TakeConfiguration(loaded);
}

void FollowWheels() {
  RebuildPhraseList();
  if (Engine().wheelView.visible) {
    DrawWheel();
    // The new settings may let a dwell begin.
    WakeWheelTick();
  }
}

void FollowConfiguration() {
  EngineState& state = Engine();
  if (state.engineStarted && !state.engineStopped) FollowToggleKey();
  FollowWorkerSwitch(state.settings.gazeEnabled, state.gazeThread, kGazeStopWaitMs, state.gazeStatus,
                     StartGazeThread);
  // A model put into place since the last run found none is taken up by a fresh run.
  if (state.settings.voiceEnabled && state.voiceStatus.load() == VoiceNoModel) {
    // Has to come before FollowWorkerSwitch, which starts nothing while the slot still holds a
    // handle.
    StopWorker(state.voiceThread, kVoiceStopWaitMs);
  }
  // Spoken labels need the applications' trees, which some expose only when asked.
  if (state.settings.voiceEnabled) SwitchAccessibilityOn();
  FollowWorkerSwitch(state.settings.voiceEnabled, state.voiceThread, kVoiceStopWaitMs, state.voiceStatus,
                     StartVoiceThread);
  FollowWheels();
}

void ReloadConfiguration() {
  if (OnEngineThread()) {
    LoadedConfiguration loaded = ReadConfiguration(Engine().settings, Engine().filesTaken);
    TakeAndFollow(loaded);
    return;
  }
  // Off the engine thread the work has three parts: copy the settings and count there, read the
  // files here, then go back to take them. The engine thread is not kept busy by the reading, and
  // the count catches a take that slips in between.
  EngineSettings previous;
  uint64_t takenBefore = 0;
  if (!AskEngineThread([&previous, &takenBefore] {
        previous = Engine().settings;
        takenBefore = Engine().filesTaken;
        return true;
      })) {
    return;
  }
  LoadedConfiguration loaded = ReadConfiguration(std::move(previous), takenBefore);
  AskEngineThread([&loaded] {
    // The engine may have stopped while the files were being read.
    if (Engine().engineStopped) return false;
    TakeAndFollow(loaded);
    return true;
  });
}

void StartConfigurationRead(void (*then)()) {
  const auto take = [then](LoadedConfiguration& loaded) {
    if (Engine().engineStopped) return;
    // The start followed the settings already.
    if (TakeConfiguration(loaded)) FollowWheels();
    // Done even when the result was dropped, because then a configuration taken in the meantime is
    // already in place. Only a stopped engine keeps then from being called.
    Engine().configurationTaken = true;
    then();
  };
  const bool started = StartDetachedThread(
      [take, previous = Engine().settings, takenBefore = Engine().filesTaken]() mutable {
        RunOnEngineThread(
            [take, loaded = ReadConfiguration(std::move(previous), takenBefore)]() mutable { take(loaded); });
      },
      kFileReaderStackBytes);
  if (started) return;
  // Without a thread the start reads here rather than not at all.
  LoadedConfiguration loaded = ReadConfiguration(Engine().settings, Engine().filesTaken);
  take(loaded);
}

}  // namespace virelo
