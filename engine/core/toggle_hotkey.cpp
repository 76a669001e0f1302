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
  if (hotkey.asked && hotkey.askedVk == wanted.vk) {
    // The same key, perhaps written another way ("X" for "x").
    if (!hotkey.name.empty()) hotkey.name = state.settings.toggleKey;
    return;
  }
  const bool first = !hotkey.asked;
  hotkey.asked = true;
  hotkey.askedVk = wanted.vk;
  const bool held = !hotkey.name.empty();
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
  if (first) {
    ShowWarning(u"Virelo", text);
  } else {
    ShowWarningLater(u"Virelo", std::move(text));
  }
}

void DropToggleKey() {
  UngrabHotkey();
  Engine().hotkey.name.clear();
}

}  // namespace virelo
