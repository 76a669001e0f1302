#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/platform/pointer_hold.h"
#include "engine/platform/x11/x_context.h"

namespace virelo {

namespace {

bool Contains(const std::vector<xcb_input_device_id_t>& devices, xcb_input_device_id_t device) {
  return std::find(devices.begin(), devices.end(), device) != devices.end();
}

bool Held(xcb_input_device_id_t device) { return Contains(X().hold.held, device); }

// The grab and the raw events both report each press, one right after the other; the second of
// the pair is left out, so it chooses once. Two presses within one millisecond still count twice.
void ReportLeftPress(xcb_input_device_id_t device, xcb_timestamp_t time, bool raw) {
  PointerHoldState& hold = X().hold;
  if (hold.twinPending && device == hold.lastPressDevice && time == hold.lastPressTime && raw != hold.lastPressRaw) {
    hold.twinPending = false;
    return;
  }
  hold.lastPressDevice = device;
  hold.lastPressTime = time;
  hold.lastPressRaw = raw;
  hold.twinPending = true;
  if (hold.handlers.leftPress) hold.handlers.leftPress();
}

// Synthetic input comes through the XTEST devices; every other slave is a real one.
bool IsPhysical(const xcb_input_xi_device_info_t* device) {
  const std::string_view name(xcb_input_xi_device_info_name(device), device->name_len);
  return name.find("XTEST") == std::string_view::npos;
}

bool IsPhysicalPointer(const xcb_input_xi_device_info_t* device) {
  return device->type == XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER && IsPhysical(device);
}

void ReadPhysicalPointers() {
  PointerHoldState& hold = X().hold;
  xcb_connection_t* c = hold.connection.get();
  hold.physicalPointers.clear();
  hold.motionAxes.clear();
  const auto reply =
      HoldReply(xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr));
  if (!reply) return;
  for (auto it = xcb_input_xi_query_device_infos_iterator(reply.get()); it.rem > 0;
       xcb_input_xi_device_info_next(&it)) {
    if (IsPhysicalPointer(it.data)) hold.physicalPointers.push_back(it.data->deviceid);
    const bool slave = it.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER || it.data->type == XCB_INPUT_DEVICE_TYPE_FLOATING_SLAVE;
    if (slave && IsPhysical(it.data)) hold.motionAxes.emplace_back(it.data->deviceid, RelativeMotionAxesOf(it.data));
  }
}

// All grabs go out before the first answer is awaited.
void GrabPhysicalPointers() {
  PointerHoldState& hold = X().hold;
  xcb_connection_t* c = hold.connection.get();
  // Raw events of a grabbed device reach only the grab, so the grab asks for them too.
  const uint32_t mask = XCB_INPUT_XI_EVENT_MASK_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_BUTTON_RELEASE |
                        XCB_INPUT_XI_EVENT_MASK_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_MOTION |
                        XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS;
  std::vector<std::pair<xcb_input_device_id_t, xcb_input_xi_grab_device_cookie_t>> grabs;
  for (const xcb_input_device_id_t device : hold.physicalPointers) {
    if (Held(device)) continue;
    grabs.emplace_back(device, xcb_input_xi_grab_device(c, X().root, XCB_CURRENT_TIME, XCB_CURSOR_NONE, device,
                                                        XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_MODE_22_ASYNC,
                                                        XCB_INPUT_GRAB_OWNER_NO_OWNER, 1, &mask));
  }
  for (const auto& [device, cookie] : grabs) {
    const auto grab = HoldReply(xcb_input_xi_grab_device_reply(c, cookie, nullptr));
    if (grab && grab->status == XCB_GRAB_STATUS_SUCCESS) hold.held.push_back(device);
  }
}

int RawAxisMotion(const xcb_input_raw_button_press_event_t* event, int axis) {
  const uint32_t* mask = xcb_input_raw_button_press_valuator_mask(event);
  const xcb_input_fp3232_t* values = xcb_input_raw_button_press_axisvalues_raw(event);
  int index = 0;
  for (int bit = 0; bit < event->valuators_len * 32; ++bit) {
    if ((mask[bit / 32] & (1u << (bit % 32))) == 0) continue;
    if (bit == axis) return static_cast<int>(std::lround(values[index].integral + values[index].frac / 4294967296.0));
    ++index;
  }
  return 0;
}

MotionAxes AxesOf(xcb_input_device_id_t device) {
  for (const auto& [id, axes] : X().hold.motionAxes) {
    if (id == device) return axes;
  }
  return {};
}

void OnInputEvent(const xcb_generic_event_t* event) {
  PointerHoldState& hold = X().hold;
  if (event->response_type != XCB_GE_GENERIC) return;
  const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
  if (generic->extension != hold.xinputOpcode) return;
  switch (generic->event_type) {
    case XCB_INPUT_HIERARCHY:
      // Devices plugged in meanwhile are grabbed too while the pointer is held.
      ReadPhysicalPointers();
      if (hold.holding) GrabPhysicalPointers();
      return;
    case XCB_INPUT_DEVICE_CHANGED:
      // A device switched between relative and absolute motion, say; a master taking on the
      // classes of another slave changes nothing of ours.
      if (reinterpret_cast<const xcb_input_device_changed_event_t*>(event)->reason ==
          XCB_INPUT_CHANGE_REASON_DEVICE_CHANGE) {
        ReadPhysicalPointers();
      }
      return;
    case XCB_INPUT_RAW_MOTION: {
      const auto* raw = reinterpret_cast<const xcb_input_raw_motion_event_t*>(event);
      if (X().pointerMoved != nullptr) {
        // The master's copy: each motion once.
        if (raw->deviceid != raw->sourceid) X().pointerMoved();
        return;
      }
      // Only the device's own copy: a master repeats what its slaves send.
      if (!hold.holding || raw->deviceid != raw->sourceid || !Held(raw->sourceid)) return;
      // Absolute axes tell where the device points, not how far it moved.
      const MotionAxes axes = AxesOf(raw->sourceid);
      const int dx = axes.x ? RawAxisMotion(raw, 0) : 0, dy = axes.y ? RawAxisMotion(raw, 1) : 0;
      if ((dx != 0 || dy != 0) && hold.handlers.motion) hold.handlers.motion(dx, dy);
      return;
    }
    case XCB_INPUT_RAW_BUTTON_PRESS: {
      const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
      if (hold.holding && raw->deviceid == raw->sourceid && Held(raw->sourceid) && raw->detail == 1) {
        ReportLeftPress(raw->sourceid, raw->time, true);
      }
      return;
    }
    case XCB_INPUT_BUTTON_PRESS: {
      const auto* press = reinterpret_cast<const xcb_input_button_press_event_t*>(event);
      if (hold.holding && Held(press->deviceid) && press->detail == 1) ReportLeftPress(press->deviceid, press->time, false);
      return;
    }
  }
}

// XInput 2.2 or later, and the opcode its events carry; 0 without it.
uint8_t XInputOpcode(xcb_connection_t* c) {
  const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(c, &xcb_input_id);
  if (xinput == nullptr || !xinput->present) return 0;
  const auto version = HoldReply(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
  const bool recent = version && (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 2));
  return recent ? xinput->major_opcode : 0;
}

}  // namespace

bool OpenPointerHoldConnection() {
  PointerHoldState& hold = X().hold;
  if (hold.connection) return true;
  XConnection opened = ConnectToDisplay();
  if (!opened) return false;
  const uint8_t opcode = XInputOpcode(opened.get());
  if (opcode == 0) return false;
  hold.connection = std::move(opened);
  hold.xinputOpcode = opcode;
  struct {
    xcb_input_event_mask_t head;
    uint32_t bits;
  } selection{{XCB_INPUT_DEVICE_ALL, 1}, kPointerHoldEvents};
  xcb_input_xi_select_events(hold.connection.get(), X().root, 1, &selection.head);
  ReadPhysicalPointers();
  hold.source = WatchConnection(hold.connection.get(), OnInputEvent);
  return true;
}

void ClosePointerHoldConnection() {
  PointerHoldState& hold = X().hold;
  if (!hold.connection) return;
  ReleasePhysicalPointers();
  g_source_destroy(hold.source);
  g_source_unref(hold.source);
  hold = PointerHoldState{};
}

void HoldPhysicalPointers(PointerHoldHandlers handlers) {
  PointerHoldState& hold = X().hold;
  if (hold.holding || !hold.connection) return;
  hold.handlers = handlers;
  hold.holding = true;
  GrabPhysicalPointers();
}

void ReleasePhysicalPointers() {
  PointerHoldState& hold = X().hold;
  xcb_connection_t* c = hold.connection.get();
  if (c == nullptr || !hold.holding) return;
  for (const xcb_input_device_id_t device : hold.held) xcb_input_xi_ungrab_device(c, XCB_CURRENT_TIME, device);
  hold.held.clear();
  hold.holding = false;
  // Waits for the server, so the mouse is the desktop's again once this returns.
  WaitForServer(c);
}

}  // namespace virelo
