#include "engine/core/status.h"

namespace virelo {

const char16_t* GazeStatusText(int status) {
  switch (status) {
    case GazeOff: return u"wyłączony (gazeEnabled = false)";
    case GazeSearching: return u"szukanie urządzenia…";
    case GazeNoLibrary: return u"brak libtobii_stream_engine.so (zainstaluj oprogramowanie Tobii)";
    case GazeNoDevice: return u"nie wykryto urządzenia";
    case GazeActive: return u"aktywny";
    default: return u"błąd inicjalizacji";
  }
}

const char16_t* VoiceStatusText(int status) {
  switch (status) {
    case VoiceOff: return u"wyłączony (voiceEnabled = false)";
    case VoiceLoading: return u"ładowanie modelu…";
    case VoiceNoLibrary: return u"brak libvosk.so";
    case VoiceNoModel: return u"brak katalogu modelu języka";
    case VoiceNoMicrophone: return u"brak mikrofonu";
    case VoiceActive: return u"aktywny";
    case VoiceLibraryFault: return u"błąd biblioteki rozpoznawania mowy";
    default: return u"błąd inicjalizacji";
  }
}

}  // namespace virelo
