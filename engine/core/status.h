#pragma once

namespace virelo {

enum GazeStatus : int {
  GazeOff = 0,
  GazeSearching = 1,
  GazeNoLibrary = 2,
  GazeNoDevice = 3,
  GazeActive = 4,
  GazeInitError = 5,
};

enum VoiceStatus : int {
  VoiceOff = 0,
  VoiceLoading = 1,
  VoiceNoLibrary = 2,
  VoiceNoModel = 3,
  VoiceNoMicrophone = 4,
  VoiceActive = 5,
  VoiceInitError = 6,
  // The library crashed or hung again and again: no more tries until voice is switched on again.
  VoiceLibraryFault = 7,
};

// Texts with static storage: the pointers stay valid for the life of the process.
const char16_t* GazeStatusText(int status);
const char16_t* VoiceStatusText(int status);

}  // namespace virelo
