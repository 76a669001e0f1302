#include "engine/core/voice_status_text.h"

#include <mutex>
#include <set>
#include <string>

#include "engine/core/engine_state.h"
#include "engine/core/never_destroyed.h"
#include "engine/core/status.h"
#include "engine/platform/file_system.h"

namespace virelo {

namespace {

struct KeptTexts {
  std::mutex lock;
  // A process meets few model folders; each text is kept so that its pointer outlives the call.
  std::set<std::u16string> texts;
};

const char16_t* Kept(std::u16string text) {
  KeptTexts& kept = NeverDestroyed<KeptTexts>();
  const std::lock_guard hold(kept.lock);
  return kept.texts.insert(std::move(text)).first->c_str();
}

}  // namespace

const char16_t* CurrentVoiceStatusText(int status) {
  const std::u16string& folder = Engine().voiceModelFolder;
  if (status != VoiceNoModel || folder.empty()) return VoiceStatusText(status);
  // Asked now, not when the run failed: a folder made meanwhile changes what is wrong.
  if (FolderExists(folder)) return Kept(u"katalog " + folder + u" nie zawiera modelu");
  return Kept(u"brak modelu języka w " + folder);
}

}  // namespace virelo
