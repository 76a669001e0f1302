#pragma once

// The engine's interface to its host, exported from libvirelo-engine.so under these names.
extern "C" {
// On the thread whose loop the engine joins. The settings are taken at once (the hotkey, the
// workers); the wheels file and voice.json are read on a thread of their own and taken by that
// loop once read, whatever they weigh: until then the engine shows one wheel of six empty
// functions, OverlayWheelsFile is empty and the request socket is closed.
bool OverlayEngineStart();
void OverlayEngineStop();
// Both read their files on the calling thread and change the engine on its own thread: called
// from another thread (as the panel does, so that its window goes on while a large file is read
// and built) they return once the engine's loop has taken the result, or, when it takes nothing
// within 10 s, having changed nothing (false). The current wheels stay until the new ones are
// built; a refusal is also told through the warning handler.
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
// The wheels file whose wheels the engine has, as a full path; valid until the next reload or
// activation.
const char16_t* OverlayWheelsFile();
// The name of the key that shows and hides the wheel, as config.json gives it, while the engine
// holds that key; empty while it holds none. Valid until the next reload.
const char16_t* OverlayToggleKey();
// How the host shows the engine's one warning; the control panel shows a modal box, and without a
// handler it goes to standard error.
typedef void (*OverlayWarningHandler)(const char16_t* caption, const char16_t* text);
void OverlaySetWarningHandler(OverlayWarningHandler handler);
}
