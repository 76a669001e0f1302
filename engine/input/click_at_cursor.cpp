#include "engine/input/click_at_cursor.h"

#include <chrono>
#include <thread>

#include "engine/core/engine_state.h"
#include "engine/input/action_runner.h"
#include "engine/input/key_input.h"
#include "engine/platform/windows.h"

namespace virelo {

namespace {

// Long enough for the overlay just hidden to be gone and the pointer to have settled; not keyHold.
constexpr auto kSettleTime = std::chrono::milliseconds(60);

void Click(const ClickRequest& request) {
  std::this_thread::sleep_for(kSettleTime);
  if (request.count < 1) return;
  KeyName button;
  button.isMouse = true;
  button.button = request.button;
  button.valid = true;
  ClickKeyOrButton(button, request.count);
}

}  // namespace

void ClickAtCursor(uint32_t button, int count) {
  EngineState& engine = Engine();
  if (engine.gridVisible) {
    HideEngineWindow(EngineWindow::Overlay);
    engine.gridVisible = false;
  }
  // A run like any function's: capped, and without a thread there is no click.
  StartRun([request = ClickRequest{button, count}] { Click(request); });
}

}  // namespace virelo
