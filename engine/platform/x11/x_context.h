#pragma once

#include <glib.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/platform/event_loop.h"
#include "engine/platform/hotkey.h"
#include "engine/platform/pointer_hold.h"
#include "engine/platform/windows.h"
#include "engine/platform/x11/keycodes_x11.h"
#include "engine/platform/x11/server_pictures.h"
#include "engine/platform/x11/pointer_motion_axes.h"
#include "engine/platform/x11/x_holders.h"

namespace virelo {

// The atoms the backend names, interned together when the display is opened.
struct XAtoms {
  xcb_atom_t netWmName = XCB_ATOM_NONE;
  xcb_atom_t utf8String = XCB_ATOM_NONE;
  xcb_atom_t netSupportingWmCheck = XCB_ATOM_NONE;
  xcb_atom_t netActiveWindow = XCB_ATOM_NONE;
  xcb_atom_t netWmPid = XCB_ATOM_NONE;
  xcb_atom_t netClientListStacking = XCB_ATOM_NONE;
  xcb_atom_t netWmWindowType = XCB_ATOM_NONE;
  xcb_atom_t netWmWindowTypeDock = XCB_ATOM_NONE;
  xcb_atom_t wmState = XCB_ATOM_NONE;
  // The selection a compositing manager of the engine's screen owns: _NET_WM_CM_S<screen>.
  xcb_atom_t compositorSelection = XCB_ATOM_NONE;
};

using XEventHandler = void (*)(const xcb_generic_event_t* event);

// Memory of one picture: a shared memory segment when the server could attach one, else memory
// of our own.
struct PictureMemory {
  uint32_t* pixels = nullptr;
  xcb_shm_seg_t segment = 0;
  std::vector<uint32_t> own;
};

// The picture of one engine window.
struct PixelBuffer {
  int width = 0;
  int height = 0;
  // Premultiplied, as drawn: what a compositing manager blends onto the desktop.
  PictureMemory drawn;
  // Without a compositing manager: the opaque picture made from the drawn one (composed over
  // black when overBlack, else its pixels of alpha at least one half at their straight colour),
  // and the window's bounding shape, the set of its pixels.
  PictureMemory opaque;
  bool overBlack = false;
  bool opaqueMade = false;  // opaque and shape are made from what drawn holds now
  std::vector<xcb_rectangle_t> shape;
  bool shaped = false;  // the server has shape as the window's bounding shape
  // The window's depth: 32 for an ARGB window, which a compositing manager blends, 24 for an
  // opaque one, which the server shows as it is. The gc and the pixmaps of kept pictures have it
  // too.
  uint8_t depth = 0;
  xcb_gcontext_t gc = 0;
  // The server reads shared memory when it gets to the request, not when it is sent; it says so
  // with a completion event.
  bool readPending = false;
  bool presented = false;  // holds a picture the window is to show
  // The request that last put the picture on the window; exposures the server made before it
  // are covered by it.
  uint32_t lastPushSequence = 0;
};

struct EngineWindowState {
  xcb_window_t id = XCB_WINDOW_NONE;
  bool mapped = false;
  // Where the window was last put, for a window made again in another depth.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  PixelBuffer pixels;
  ServerPictures pictures;
};

// What the pointer-holding connection asks of every device on the root window at all times.
inline constexpr uint32_t kPointerHoldEvents = XCB_INPUT_XI_EVENT_MASK_HIERARCHY | XCB_INPUT_XI_EVENT_MASK_DEVICE_CHANGED;

// The second connection, which holds the physical pointers: the server withholds core pointer
// events from a client that grabs a pointer, and the engine's windows still take synthetic clicks.
struct PointerHoldState {
  XConnection connection;
  GSource* source = nullptr;
  uint8_t xinputOpcode = 0;
  std::vector<xcb_input_device_id_t> physicalPointers;  // kept current by hierarchy events
  // The axes whose raw motion moves the virtual cursor, of every physical slave, floating ones
  // too: a grabbed slave floats while it is held. Kept current by hierarchy and device change
  // events.
  std::vector<std::pair<xcb_input_device_id_t, MotionAxes>> motionAxes;
  std::vector<xcb_input_device_id_t> held;
  PointerHoldHandlers handlers{};
  bool holding = false;
  // The last press reported, whose report through the other path is still to come.
  xcb_input_device_id_t lastPressDevice = 0;
  xcb_timestamp_t lastPressTime = 0;
  bool lastPressRaw = false;
  bool twinPending = false;
};

// The connection of synthetic input, used from the worker threads of runs and clicks under its
// mutex, while the engine's connection belongs to the GUI thread. Opened on first use.
struct InputConnectionState {
  std::mutex mutex;
  XConnection connection;
  std::optional<KeyboardMapping> keyboard;
};

// Messages posted from any thread to the GUI thread's loop.
struct PostedMessage {
  uint32_t message;
  intptr_t wParam;
  intptr_t lParam;
};

struct EventLoopState {
  std::mutex queueMutex;
  std::deque<PostedMessage> queue;
  std::atomic<int> wakeFd{-1};
  MessageHandler handler = nullptr;
  GMainContext* context = nullptr;
};

// Everything the X11 backend keeps. The display part is filled by OpenEngineDisplay and emptied
// by CloseEngineDisplay; the loop and synthetic input parts are shared with worker threads.
struct XContext {
  EventLoopState loop;
  InputConnectionState input;

  XConnection connection;
  GSource* source = nullptr;
  int screenNumber = 0;
  xcb_screen_t* screen = nullptr;
  xcb_window_t root = XCB_WINDOW_NONE;
  XAtoms atoms;
  // Extensions: whether the server shares memory, answers monitor requests (RandR 1.5), tells of
  // selection owners (XFixes), and the type numbers of the shared-memory completion and the
  // selection owner events.
  bool shm = false;
  bool randrMonitors = false;
  bool xfixes = false;
  uint8_t shmCompletionEvent = 0;
  uint8_t selectionOwnerEvent = 0;
  // A compositing manager blends the windows onto the desktop; without one the server shows
  // their pixel values as they are.
  bool compositing = false;
  // Every event of the engine's connection goes to the handler of its type.
  XEventHandler handlers[128] = {};

  EngineWindowState windows[3];
  // The visuals an overlay can have: the ARGB one (with its colormap) and the root's own when it
  // has 32-bit pixels; 0 for one the server lacks.
  xcb_visualid_t argbVisual = 0;
  xcb_colormap_t colormap = 0;
  xcb_visualid_t opaqueVisual = 0;
  void (*leftPressHandler)(EngineWindow window) = nullptr;
  // Told of every motion of the pointer while set (WatchPointerMotion): raw motion on the
  // pointer-holding connection, and motion over the wheel window, which a warp of the pointer
  // makes too.
  void (*pointerMoved)() = nullptr;

  std::optional<xcb_keycode_t> hotkey;
  HotkeyHandler hotkeyHandler = nullptr;
  bool hotkeyDown = false;
  std::optional<KeyboardMapping> keyboard;  // of the engine's connection, read again after a change
  // The window manager's check window as last seen; a show asks after it before it is named again.
  xcb_window_t wmCheckWindow = XCB_WINDOW_NONE;

  PointerHoldState hold;

  // Told once when a connection to the display breaks.
  void (*displayLostHandler)() = nullptr;
};

// The backend's one context; never destroyed (see never_destroyed.h).
XContext& X();

inline EngineWindowState& WindowState(EngineWindow window) { return X().windows[static_cast<int>(window)]; }

// Whether a compositing manager blends the window's pixels: those of an ARGB window only. An
// opaque window, or any window without one, shows an opaque picture cut by its shape.
inline bool Blended(const PixelBuffer& buffer) { return buffer.depth == 32 && X().compositing; }

// Makes an overlay window again when the desktop calls for the other depth (an ARGB window only
// while a compositing manager runs: the server redirects one into a pixmap of its own otherwise,
// which costs a full-size fill at every map); a shown one is shown again at once, as it was.
// False when the window has the right depth already.
bool MatchOverlayToDesktop(EngineWindow window);

// Dispatches a connection's events on the event loop of the engine's thread; the source is
// destroyed before the connection is closed.
GSource* WatchConnection(xcb_connection_t* connection, XEventHandler deliver);

// Returns once the server has handled every request sent on the connection so far.
void WaitForServer(xcb_connection_t* connection);

// The window a property of type WINDOW names, or none.
xcb_window_t WindowInProperty(const xcb_get_property_reply_t* reply);

// Pushes the window's picture again, once it is mapped.
void PushPresentedPixels(EngineWindow window);

// The event handlers of the table, each with the part of the backend whose events it takes.
void OnHotkeyEvent(const xcb_generic_event_t* event);
void OnEngineWindowPress(const xcb_generic_event_t* event);
void OnEngineWindowExposed(const xcb_generic_event_t* event);
void OnPixelsRead(const xcb_generic_event_t* event);
void OnKeyboardMappingChanged(const xcb_generic_event_t* event);
void OnCompositorChanged(const xcb_generic_event_t* event);
void OnPointerOverEngineWindow(const xcb_generic_event_t* event);
// Opens the pointer-holding connection and its sources, and closes them again.
bool OpenPointerHoldConnection();
void ClosePointerHoldConnection();
// Frees the pixel buffers of the engine windows.
void ReleaseWindowPixels();

}  // namespace virelo
