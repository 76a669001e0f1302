#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/config/model.h"
#include "engine/config/settings.h"
#include "engine/core/worker_thread.h"
#include "engine/platform/screen.h"
#include "engine/voice/host_deadlines.h"
#include "engine/voice/phrase_index.h"
#include "engine/voice/voice_phrase.h"
#include "engine/wheel/segment_icon.h"
#include "engine/wheel/wheel_view.h"

namespace virelo {

// The key that shows and hides the wheel, as far as the desktop gave it.
struct HotkeyState {
  // The configured name of the key held; empty while no key is held.
  std::u16string name;
  uint16_t heldVk = 0;
  // The key last asked for, held or not: a refused key is reported once.
  bool asked = false;
  uint16_t askedVk = 0;
};

// The one process-wide record of the engine. Everything but the atomics, the phrase list under
// its lock and the worker runs is owned by the GUI thread.
struct EngineState {
  // lifecycle
  bool engineStarted = false;
  // Set by OverlayEngineStop: what worker threads still post after it is dropped.
  bool engineStopped = false;
  // The start's reading of the configuration has been taken (the request socket opens then).
  bool configurationTaken = false;
  // Counts the wheels and configurations taken, so that a reading overtaken by a later one while
  // it ran is not taken over it.
  uint64_t filesTaken = 0;
  // Where the user's files are found (EngineConfigFolder); tests set it before the start.
  std::u16string configFolder;
  // Where the program's own libraries and helpers are found (EngineProgramFolder); tests set it.
  std::u16string programFolder;

  // settings and wheels
  EngineSettings settings;
  HotkeyState hotkey;
  std::vector<Wheel> wheels;
  std::vector<Action> voiceCommands;
  // The file the wheels were read from, and a wheels file of config.json already reported as
  // unusable.
  std::u16string activeWheelsFile;
  std::u16string reportedWheelsFile;
  // The keyHold setting as action runs and clicks read it, on their own threads.
  std::atomic<int> keyHold{60};

  // voice vocabulary
  std::vector<VoicePhrase> phraseList;
  PhraseIndex phraseIndex;
  // Held only to read or swap the list and its index, never across a wait.
  std::mutex phraseLock;
  std::atomic<uint32_t> grammarGeneration{0};
  // The voiceGlobal setting as the voice thread reads it.
  std::atomic<bool> voiceGlobal{true};

  // wheel view
  WheelView wheelView;

  // drawing
  IconCache iconCache;

  // pointing aids
  bool gridVisible = false;
  ScreenRect gridRect;
  int gridLevel = 1;
  bool labelsVisible = false;
  // The list of what can be said, in the same overlay window.
  bool helpVisible = false;
  // From the start of an element scan until its result is taken or the scan is cancelled;
  // changed only by exchanges, so two quick requests start one scan.
  std::atomic<bool> scanBusy{false};
  // Each scan start and each hide begins a new generation; a result of an older one is stale.
  uint32_t scanGeneration = 0;
  // The labelled elements (number k is entry k - 1) and the area their overlay covers.
  std::vector<ScreenRect> elements;
  ScreenRect labelsArea;
  // How the last scan ended (ScanOutcome) and how many labels it had, for the status request.
  std::atomic<int> labelsOutcome{-1};
  std::atomic<int> labelsCount{0};

  // gaze: each run has its own stop flag, so a run that outlived its wait still sees it
  WorkerSlot gazeThread;
  WorkerBody gazeBody;
  std::atomic<int> gazeStatus{0};
  std::atomic<int> gazeX{0}, gazeY{0};
  std::atomic<uint64_t> lastGazeTick{0};

  // voice
  WorkerSlot voiceThread;
  WorkerBody voiceBody;
  std::atomic<int> voiceStatus{0};
  // The model folder of the latest voice run, named by its status when the model is missing.
  std::u16string voiceModelFolder;
  // How long the speech helper may take; tests shorten them.
  HostDeadlines voiceDeadlines;
};

EngineState& Engine();

// The configuration folder the engine uses, chosen by ConfigFolder() on first use unless set.
const std::u16string& EngineConfigFolder();
const std::u16string& EngineProgramFolder();

}  // namespace virelo
