#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/platform/pointer_hold.h"
#include "engine/platform/x11/x_connection.h"

namespace virelo {

namespace {

PointerHoldHandlers holdHandlers{};
bool holding = false;
std::vector<xcb_input_device_id_t> heldDevices;

// The grabs live on a connection of their own: the server withholds core pointer events from a
// client that grabs a pointer, and the engine's windows still take synthetic clicks.
xcb_connection_t* holdConnection = nullptr;

// The grab and the raw events both report a press; it chooses once, or an arrow would page twice.
struct PressSeen {
  xcb_input_device_id_t device = 0;
  xcb_timestamp_t time = 0;
};
PressSeen lastLeftPress;

void ReportLeftPress(xcb_input_device_id_t device, xcb_timestamp_t time) {
  if (device == lastLeftPress.device && time == lastLeftPress.time) return;
  lastLeftPress = {device, time};
  if (holdHandlers.leftPress) holdHandlers.leftPress();
}

bool Held(xcb_input_device_id_t device) {
  return std::find(heldDevices.begin(), heldDevices.end(), device) != heldDevices.end();
}

// Synthetic input comes through the XTEST devices; every other slave pointer is a real one.
bool IsPhysicalPointer(const xcb_input_xi_device_info_t* device) {
  if (device->type != XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER) return false;
  const std::string_view name(xcb_input_xi_device_info_name(device), device->name_len);
  return name.find("XTEST") == std::string_view::npos;
}

void GrabNewPhysicalPointers() {
  xcb_connection_t* c = holdConnection;
  xcb_input_xi_query_device_reply_t* reply =
      xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr);
  if (reply == nullptr) return;
  for (auto it = xcb_input_xi_query_device_infos_iterator(reply); it.rem > 0; xcb_input_xi_device_info_next(&it)) {
    const xcb_input_xi_device_info_t* device = it.data;
    if (!IsPhysicalPointer(device) || Held(device->deviceid)) continue;
    // Raw events of a grabbed device reach only the grab, so the grab asks for them too.
    const uint32_t mask = XCB_INPUT_XI_EVENT_MASK_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_BUTTON_RELEASE |
                          XCB_INPUT_XI_EVENT_MASK_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_MOTION |
                          XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS;
    xcb_input_xi_grab_device_reply_t* grab = xcb_input_xi_grab_device_reply(
        c,
        xcb_input_xi_grab_device(c, EngineRoot(), XCB_CURRENT_TIME, XCB_CURSOR_NONE, device->deviceid,
                                 XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_MODE_22_ASYNC,
                                 XCB_INPUT_GRAB_OWNER_NO_OWNER, 1, &mask),
        nullptr);
    if (grab != nullptr && grab->status == XCB_GRAB_STATUS_SUCCESS) heldDevices.push_back(device->deviceid);
    std::free(grab);
  }
  std::free(reply);
}

void SelectRootEvents(uint32_t mask) {
  struct {
    xcb_input_event_mask_t head;
    uint32_t bits;
  } selection{{XCB_INPUT_DEVICE_ALL, 1}, mask};
  xcb_input_xi_select_events(holdConnection, EngineRoot(), 1, &selection.head);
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

void OnInputEvent(const xcb_generic_event_t* event) {
  if (!holding || event->response_type != XCB_GE_GENERIC) return;
  const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
  const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(holdConnection, &xcb_input_id);
  if (xinput == nullptr || generic->extension != xinput->major_opcode) return;
  switch (generic->event_type) {
    case XCB_INPUT_RAW_MOTION: {
      const auto* raw = reinterpret_cast<const xcb_input_raw_motion_event_t*>(event);
      // Only the device's own copy: a master repeats what its slaves send.
      if (raw->deviceid != raw->sourceid || !Held(raw->sourceid)) return;
      const int dx = RawAxisMotion(raw, 0), dy = RawAxisMotion(raw, 1);
      if ((dx != 0 || dy != 0) && holdHandlers.motion) holdHandlers.motion(dx, dy);
      return;
    }
    case XCB_INPUT_RAW_BUTTON_PRESS: {
      const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
      if (raw->deviceid == raw->sourceid && Held(raw->sourceid) && raw->detail == 1) {
        ReportLeftPress(raw->sourceid, raw->time);
      }
      return;
    }
    case XCB_INPUT_BUTTON_PRESS: {
      const auto* press = reinterpret_cast<const xcb_input_button_press_event_t*>(event);
      if (Held(press->deviceid) && press->detail == 1) ReportLeftPress(press->deviceid, press->time);
      return;
    }
    case XCB_INPUT_HIERARCHY:
      GrabNewPhysicalPointers();
      return;
  }
}

bool XInputAvailable(xcb_connection_t* c) {
  const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(c, &xcb_input_id);
  if (xinput == nullptr || !xinput->present) return false;
  xcb_input_xi_query_version_reply_t* version =
      xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr);
  const bool ok = version != nullptr && (version->major_version > 2 ||
                                         (version->major_version == 2 && version->minor_version >= 2));
  std::free(version);
  return ok;
}

bool OpenHoldConnection() {
  if (holdConnection != nullptr) return true;
  if (EngineConnection() == nullptr) return false;
  xcb_connection_t* opened = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(opened) || !XInputAvailable(opened)) {
    xcb_disconnect(opened);
    return false;
  }
  holdConnection = opened;
  WatchConnection(holdConnection, OnInputEvent);
  return true;
}

}  // namespace

void HoldPhysicalPointers(PointerHoldHandlers handlers) {
  if (holding || !OpenHoldConnection()) return;
  xcb_connection_t* c = holdConnection;
  holdHandlers = handlers;
  holding = true;
  // Devices plugged in while the pointer is held are announced here and grabbed too.
  SelectRootEvents(XCB_INPUT_XI_EVENT_MASK_HIERARCHY);
  GrabNewPhysicalPointers();
  xcb_flush(c);
}

void ReleasePhysicalPointers() {
  xcb_connection_t* c = holdConnection;
  if (c == nullptr || !holding) return;
  for (const xcb_input_device_id_t device : heldDevices) xcb_input_xi_ungrab_device(c, XCB_CURRENT_TIME, device);
  heldDevices.clear();
  SelectRootEvents(0);
  holding = false;
  // Waits for the server, so the mouse is the desktop's again once this returns.
  WaitForServer(c);
}

}  // namespace virelo
