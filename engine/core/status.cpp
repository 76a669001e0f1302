/*
 * Maps gaze and voice status codes to the Polish texts shown for them. Plain cases return
 * literals, while the two that name a library file build their text on first use and keep it in a
 * static, so later calls return the same pointer.
 */
#include "engine/core/status.h"

#include <string>

#include "engine/platform/system_facts.h"

namespace virelo {

const char16_t* GazeStatusText(int status) {
  switch (status) {
    case GazeOff: return u"wyłączony (gazeEnabled = false)";
    case GazeSearching: return u"szukanie urządzenia…";
    case GazeNoLibrary: {
      static const std::u16string text = u"brak " + GazeLibraryFileName() + u" (zainstaluj oprogramowanie Tobii)";
      return text.c_str();
    }
    case GazeNoDevice: return u"nie wykryto urządzenia";
    case GazeActive: return u"aktywny";
    // GazeInitError lands here, and so does a number outside the enum, so the caller never gets
    // null.
    default: return u"błąd inicjalizacji";
  }
}

const char16_t* VoiceStatusText(int status) {
  switch (status) {
    case VoiceOff: return u"wyłączony (voiceEnabled = false)";
    case VoiceLoading: return u"ładowanie modelu…";
    case VoiceNoLibrary: {
      static const std::u16string text = u"brak " + SpeechLibraryFileName();
      return text.c_str();
    }
    case VoiceNoModel: return u"brak katalogu modelu języka";
    case VoiceNoMicrophone: return u"brak mikrofonu";
    case VoiceActive: return u"aktywny";
    case VoiceLibraryFault: return u"błąd biblioteki rozpoznawania mowy";
    default: return u"błąd inicjalizacji";
  }
}

}  // namespace virelo
