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
}
