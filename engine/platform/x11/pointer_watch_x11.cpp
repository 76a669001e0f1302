#include <xcb/xinput.h>

#include "engine/platform/pointer_watch.h"
#include "engine/platform/x11/x_context.h"

namespace virelo {

namespace {

// Raw motion of every device, on the pointer-holding connection beside what it always asks for:
// each motion comes as the copy of the slave that made it (the XTEST one included) and the copy
// of its master. A warp of the pointer is no input and makes none.
void SelectRawMotion(bool watching) {
  xcb_connection_t* c = X().hold.connection.get();
  struct {
    xcb_input_event_mask_t head;
    uint32_t bits;
  } selection{{XCB_INPUT_DEVICE_ALL, 1}, kPointerHoldEvents | (watching ? static_cast<uint32_t>(XCB_INPUT_XI_EVENT_MASK_RAW_MOTION) : 0u)};
  xcb_input_xi_select_events(c, X().root, 1, &selection.head);
  xcb_flush(c);
}

}  // namespace

void OnPointerOverEngineWindow(const xcb_generic_event_t*) {
  if (X().pointerMoved != nullptr) X().pointerMoved();
}

void WatchPointerMotion(void (*moved)()) {
  if (!X().hold.connection || moved == nullptr) return;
  X().pointerMoved = moved;
  SelectRawMotion(true);
}

void StopWatchingPointerMotion() {
  if (!X().hold.connection || X().pointerMoved == nullptr) return;
  X().pointerMoved = nullptr;
  SelectRawMotion(false);
}

}  // namespace virelo
