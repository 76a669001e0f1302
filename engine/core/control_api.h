#pragma once

// The engine's interface to its host, exported from libvirelo-engine.so under these names.
extern "C" {
bool OverlayEngineStart();
void OverlayEngineStop();
void OverlayReloadConfig();
bool OverlayActivateWheelFile(const char16_t* path);
void OverlayToggleWheel();
bool OverlayIsWheelVisible();
int OverlayWheelCount();
const char16_t* OverlayGazeStatus();
const char16_t* OverlayVoiceStatus();
int OverlayVoicePhraseCount();
// Where the engine finds config.json, default.json, voice.json and icons/; the panel's pages
// read and write the same folder. Valid for the life of the process.
const char16_t* OverlayConfigFolder();
}
