/*
 * Opens the engine's X connection, learns once what the server offers, and turns its events into
 * handler calls from the GLib main loop. An event goes from xcb's queue or the socket through a
 * GSource to a table in the shared context, indexed by event type. Opening must ask for the
 * extensions before it fills that table, because their event codes are known only from the
 * answers. Closing runs the other way: pixels and windows go first, then the event source, and the
 * connection last.
 */
#include <glib.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
// xcb's XKB header names a structure member "explicit", a keyword in C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/never_destroyed.h"
#include "engine/platform/windows.h"
#include "engine/platform/x11/x_context.h"

namespace virelo {

namespace {

// GLib allocates this by size and hands it back as a GSource*, so source must stay the first
// member for the casts to hold. No constructor runs, so the fields must be plain data that
// WatchConnection sets.
struct XSource {
  GSource source;
  GPollFD poll;
  xcb_connection_t* connection;
  XEventHandler deliver;
  // An event xcb read while waiting for a reply sits in its queue, not on the socket; prepare
  // takes it out so the loop still wakes for it.
  xcb_generic_event_t* stashed;
};

// The event is freed when the handler returns, so a handler must copy what it wants to keep.
void Deliver(XSource* x, xcb_generic_event_t* event) {
  const XReply<xcb_generic_event_t> held(event);
  x->deliver(event);
}

gboolean Prepare(GSource* source, gint* timeout) {
  auto* x = reinterpret_cast<XSource*>(source);
  *timeout = -1;
  // Looks only at what xcb has already read. An event still stashed from an earlier round stays,
  // since overwriting it would lose and leak it.
  if (x->stashed == nullptr) x->stashed = xcb_poll_for_queued_event(x->connection);
  return x->stashed != nullptr;
}

gboolean Check(GSource* source) {
  const auto* x = reinterpret_cast<XSource*>(source);
  return x->stashed != nullptr || (x->poll.revents & G_IO_IN) != 0;
}

// The stashed event goes first because it was read before those still queued. The loop then drains
// everything, including events queued while a handler waited for a reply.
gboolean Dispatch(GSource* source, GSourceFunc, gpointer) {
  auto* x = reinterpret_cast<XSource*>(source);
  if (xcb_generic_event_t* event = x->stashed) {
    x->stashed = nullptr;
    Deliver(x, event);
  }
  while (xcb_generic_event_t* event = xcb_poll_for_event(x->connection)) Deliver(x, event);
  // A null event means either an empty queue or a broken connection, and only this check tells
  // them apart.
  if (!xcb_connection_has_error(x->connection)) return G_SOURCE_CONTINUE;
  // A lost server leaves the socket readable for ever; stop watching it.
  if (void (*lost)() = std::exchange(X().displayLostHandler, nullptr)) lost();
  // GLib detaches the source, but the reference WatchConnection returned is still held, so
  // DestroySource can use the pointer later.
  return G_SOURCE_REMOVE;
}

// Frees an event that was taken but never delivered. GLib frees the XSource itself.
void Finalize(GSource* source) { std::free(reinterpret_cast<XSource*>(source)->stashed); }

GSourceFuncs sourceFuncs = {Prepare, Check, Dispatch, Finalize, nullptr, nullptr};

// The top bit marks events sent by another client, so 0x8C and 0x0C both reach slot 12, Expose.
// Errors of unchecked requests arrive as type 0, a slot FillEventHandlers leaves null, and are
// dropped.
void DeliverToHandler(const xcb_generic_event_t* event) {
  if (const XEventHandler handler = X().handlers[event->response_type & 0x7F]) handler(event);
}

// AskOnce interns each name and stores the atom through the member pointer, so a new atom needs a
// member and a row here. On screen 0 the last name becomes _NET_WM_CM_S0.
constexpr struct {
  xcb_atom_t XAtoms::*atom;
  std::string_view name;
  bool perScreen = false;  // the name ends in the number of the engine's screen
} kAtomNames[] = {
    {&XAtoms::netWmName, "_NET_WM_NAME"},
    {&XAtoms::utf8String, "UTF8_STRING"},
    {&XAtoms::netSupportingWmCheck, "_NET_SUPPORTING_WM_CHECK"},
    {&XAtoms::netActiveWindow, "_NET_ACTIVE_WINDOW"},
    {&XAtoms::netWmPid, "_NET_WM_PID"},
    {&XAtoms::netClientListStacking, "_NET_CLIENT_LIST_STACKING"},
    {&XAtoms::netWmWindowType, "_NET_WM_WINDOW_TYPE"},
    {&XAtoms::netWmWindowTypeDock, "_NET_WM_WINDOW_TYPE_DOCK"},
    {&XAtoms::wmState, "WM_STATE"},
    {&XAtoms::compositorSelection, "_NET_WM_CM_S", true},
};

// Asks to hear of every change of the compositing manager's selection owner, then who owns it
// now; an owner that comes in between is told by an event.
std::optional<xcb_get_selection_owner_cookie_t> FollowCompositor(XContext& x) {
  xcb_connection_t* c = x.connection.get();
  if (x.atoms.compositorSelection == XCB_ATOM_NONE) return std::nullopt;
  if (x.xfixes) {
    // The server takes XFixes requests only after the client has said which version it speaks.
    xcb_discard_reply(c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION).sequence);
    // The last two events cover a manager that exits or crashes without giving up the selection.
    xcb_xfixes_select_selection_input(c, x.root, x.atoms.compositorSelection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
  }
  return xcb_get_selection_owner(c, x.atoms.compositorSelection);
}

// What the backend asks of the server once: its atoms and extensions. All questions go out
// before the first answer is awaited.
void AskOnce(XContext& x) {
  xcb_connection_t* c = x.connection.get();
  xcb_intern_atom_cookie_t atoms[std::size(kAtomNames)];
  for (size_t i = 0; i < std::size(kAtomNames); ++i) {
    std::string name(kAtomNames[i].name);
    if (kAtomNames[i].perScreen) name += std::to_string(x.screenNumber);
    // The 0 makes the server create a missing atom, so the names resolve even before a window
    // manager has used them.
    atoms[i] = xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.data());
  }
  for (xcb_extension_t* extension : {&xcb_shm_id, &xcb_randr_id, &xcb_xkb_id, &xcb_xfixes_id}) {
    xcb_prefetch_extension_data(c, extension);
  }
  for (size_t i = 0; i < std::size(kAtomNames); ++i) {
    if (const auto reply = HoldReply(xcb_intern_atom_reply(c, atoms[i], nullptr))) {
      x.atoms.*kAtomNames[i].atom = reply->atom;
    }
  }

  // These replies belong to xcb's cache and must not be freed, hence the bare pointers.
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
  const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(c, &xcb_xkb_id);
  const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
  x.shm = shm != nullptr && shm->present;
  if (x.shm) x.shmCompletionEvent = static_cast<uint8_t>(shm->first_event + XCB_SHM_COMPLETION);
  x.xfixes = xfixes != nullptr && xfixes->present;
  if (x.xfixes) x.selectionOwnerEvent = static_cast<uint8_t>(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
  const std::optional<xcb_get_selection_owner_cookie_t> compositor = FollowCompositor(x);
  // The server answers monitor requests only to clients that announced RandR 1.5.
  std::optional<xcb_randr_query_version_cookie_t> randrVersion;
  if (randr != nullptr && randr->present) randrVersion = xcb_randr_query_version(c, 1, 5);
  // With detectable auto-repeat a held key sends presses only, so the hotkey can tell a new press.
  if (xkb != nullptr && xkb->present) {
    // Nothing waits for this answer, but the server must get this request before the other XKB
    // one.
    xcb_discard_reply(c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION).sequence);
    xcb_discard_reply(c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD,
                                                  XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                                  XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0)
                             .sequence);
  }
  // This needs an atom from the answers above, so it cannot go out with the first batch.
  const xcb_get_property_cookie_t wmCheck =
      xcb_get_property(c, 0, x.root, x.atoms.netSupportingWmCheck, XCB_ATOM_WINDOW, 0, 1);
  x.wmCheckWindow = WindowInProperty(HoldReply(xcb_get_property_reply(c, wmCheck, nullptr)).get());
  if (compositor) {
    const auto owner = HoldReply(xcb_get_selection_owner_reply(c, *compositor, nullptr));
    x.compositing = owner && owner->owner != XCB_WINDOW_NONE;
  }
  if (randrVersion) {
    const auto version = HoldReply(xcb_randr_query_version_reply(c, *randrVersion, nullptr));
    // Version 1.5 and 2.0 pass, 1.4 does not.
    x.randrMonitors = version && (version->major_version > 1 || version->minor_version >= 5);
  }
}

void FillEventHandlers(XContext& x) {
  x.handlers[XCB_KEY_PRESS] = OnHotkeyEvent;
  x.handlers[XCB_KEY_RELEASE] = OnHotkeyEvent;
  x.handlers[XCB_BUTTON_PRESS] = OnEngineWindowPress;
  x.handlers[XCB_EXPOSE] = OnEngineWindowExposed;
  x.handlers[XCB_MAPPING_NOTIFY] = OnKeyboardMappingChanged;
  for (const uint8_t type : {XCB_MOTION_NOTIFY, XCB_ENTER_NOTIFY, XCB_LEAVE_NOTIFY}) x.handlers[type] = OnPointerOverEngineWindow;
  if (x.shm) x.handlers[x.shmCompletionEvent & 0x7F] = OnPixelsRead;
  if (x.xfixes) x.handlers[x.selectionOwnerEvent & 0x7F] = OnCompositorChanged;
}

// Destroying detaches the source from its context and unref drops our own reference; both are
// needed to free it.
void DestroySource(GSource*& source) {
  if (source == nullptr) return;
  g_source_destroy(source);
  g_source_unref(source);
  source = nullptr;
}

}  // namespace

XContext& X() { return NeverDestroyed<XContext>(); }

bool OpenEngineDisplay() {
  XContext& x = X();
  if (x.connection) return true;
  int screenNumber = 0;
  // Held locally until the screen is found, so a failure closes it and leaves the context as it
  // was.
  XConnection opened = ConnectToDisplay(nullptr, &screenNumber);
  if (!opened) return false;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(opened.get()));
  for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
  if (it.rem == 0) return false;
  x.connection = std::move(opened);
  x.screenNumber = screenNumber;
  x.screen = it.data;
  x.root = it.data->root;
  AskOnce(x);
  FillEventHandlers(x);
  // Events that came in during AskOnce wait in xcb's queue, and Prepare finds them there.
  x.source = WatchConnection(x.connection.get(), DeliverToHandler);
  OpenPointerHoldConnection();
  return true;
}

void CloseEngineDisplay() {
  XContext& x = X();
  xcb_connection_t* c = x.connection.get();
  if (c == nullptr) return;
  ClosePointerHoldConnection();
  // Must come before the windows and the connection go, since it still sends requests to free
  // shared memory and gcs.
  ReleaseWindowPixels();
  for (EngineWindowState& window : x.windows) {
    if (window.id != XCB_WINDOW_NONE) xcb_destroy_window(c, window.id);
    window = EngineWindowState{};
  }
  if (x.colormap != 0) xcb_free_colormap(c, x.colormap);
  x.colormap = 0;
  x.argbVisual = x.opaqueVisual = 0;
  // The windows are gone from the desktop once this returns.
  WaitForServer(c);
  // The source holds a bare pointer to the connection, so it must go first.
  DestroySource(x.source);
  x.connection.reset();
  x.screen = nullptr;
  x.root = XCB_WINDOW_NONE;
  x.atoms = {};
  x.shm = x.randrMonitors = x.xfixes = x.compositing = false;
  x.shmCompletionEvent = x.selectionOwnerEvent = 0;
  x.screenNumber = 0;
  std::fill(std::begin(x.handlers), std::end(x.handlers), nullptr);
  x.leftPressHandler = nullptr;
  x.hotkey.reset();
  x.hotkeyHandler = nullptr;
  x.keyboard.reset();
  x.wmCheckWindow = XCB_WINDOW_NONE;
  x.displayLostHandler = nullptr;
}

// Holds one handler, called at most once: Dispatch clears it before the call. Closing the display
// clears it too.
void OnEngineDisplayLost(void (*handler)()) { X().displayLostHandler = handler; }

// The caller owns the returned reference and must destroy the source before closing the
// connection. Events are delivered on whichever thread runs the context that is this thread's
// default now.
GSource* WatchConnection(xcb_connection_t* watched, XEventHandler deliver) {
  GSource* source = g_source_new(&sourceFuncs, sizeof(XSource));
  auto* x = reinterpret_cast<XSource*>(source);
  x->poll.fd = xcb_get_file_descriptor(watched);
  x->poll.events = G_IO_IN | G_IO_HUP | G_IO_ERR;
  x->connection = watched;
  x->deliver = deliver;
  x->stashed = nullptr;
  g_source_add_poll(source, &x->poll);
  GMainContext* context = g_main_context_ref_thread_default();
  g_source_attach(source, context);
  g_main_context_unref(context);
  return source;
}

// The server handles a client's requests in order, so an answer to this small question proves it
// has processed all those sent before. Without a connection that works, it returns with no answer.
void WaitForServer(xcb_connection_t* c) { HoldReply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

}  // namespace virelo
