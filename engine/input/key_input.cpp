#include "engine/input/key_input.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/engine_state.h"
#include "engine/platform/synthetic_input.h"

namespace virelo {

namespace {

// Read at every pause, so a reload of the settings changes the later holds of a running run.
void SleepKeyHold() {
  const int keyHold = Engine().keyHold.load();
  if (keyHold > 0) std::this_thread::sleep_for(std::chrono::milliseconds(keyHold));
}

}  // namespace

void SendKeyOrButton(const KeyName& key, bool down) {
  if (!key.valid) return;
  if (!key.isMouse) {
    SendSyntheticKey(key.vk, key.extended, down);
    return;
  }
  uint32_t button = key.button;
  if (button <= MouseRight && MouseButtonsSwapped()) button = MouseRight - button;
  SendSyntheticButton(static_cast<MouseButton>(button), down);
}

void ClickKeyOrButton(const KeyName& key, int count) {
  for (int i = 0; i < std::max(count, 1); ++i) {
    if (i > 0) SleepKeyHold();
    SendKeyOrButton(key, true);
    SleepKeyHold();
    SendKeyOrButton(key, false);
  }
}

}  // namespace virelo
