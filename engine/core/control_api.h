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
// Every phrase with where it comes from, one a line: the phrase, a tab, the origin. Valid until the
// next call; called on the thread that runs the engine.
const char16_t* OverlayVoicePhrases();
// Where the engine finds config.json, default.json, voice.json and icons/; the panel's pages
// read and write the same folder. Valid for the life of the process.
const char16_t* OverlayConfigFolder();
// How the host shows the engine's one warning; the control panel shows a modal box, and without a
// handler it goes to standard error.
typedef void (*OverlayWarningHandler)(const char16_t* caption, const char16_t* text);
void OverlaySetWarningHandler(OverlayWarningHandler handler);
}
