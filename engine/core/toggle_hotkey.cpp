#include "engine/core/toggle_hotkey.h"

#include "engine/core/engine_state.h"
#include "engine/core/hub.h"
#include "engine/core/warning.h"
#include "engine/platform/hotkey.h"

namespace virelo {

void FollowToggleKey() {
  EngineState& state = Engine();
  const KeyName& wanted = state.settings.toggleKeyName;
  HotkeyState& hotkey = state.hotkey;
  const bool held = !hotkey.name.empty();
  if (held && hotkey.heldVk == wanted.vk) {
    // The same key, perhaps written another way ("X" for "x").
    hotkey.name = state.settings.toggleKey;
    hotkey.askedVk = wanted.vk;
    return;
  }
  const bool first = !hotkey.asked;
  const bool askedBefore = hotkey.asked && hotkey.askedVk == wanted.vk;
  // A key refused while another is held stays refused until a different one is asked for, so the
  // held key is not let go on every reload.
  if (askedBefore && held) return;
  hotkey.asked = true;
  hotkey.askedVk = wanted.vk;
  if (held) UngrabHotkey();
  if (GrabHotkey(wanted.vk, HubHotkey)) {
    hotkey.name = state.settings.toggleKey;
    hotkey.heldVk = wanted.vk;
    return;
  }
  std::u16string text = u"Nie udało się zarejestrować globalnego skrótu '" + state.settings.toggleKey +
                        u"'.\nByć może inny program już go używa.";
  if (held && GrabHotkey(hotkey.heldVk, HubHotkey)) {
    text += u"\nKoło nadal pokazuje klawisz '" + hotkey.name + u"'.";
  } else {
    hotkey.name.clear();
  }
  // Without any key, each reload tries the key again, and says so only the first time.
  if (askedBefore) return;
  if (first) {
    ShowWarning(u"Virelo", text);
  } else {
    ShowWarningSoon(u"Virelo", std::move(text));
  }
}

void DropToggleKey() {
  UngrabHotkey();
  Engine().hotkey.name.clear();
}

}  // namespace virelo
