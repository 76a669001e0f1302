#include "engine/platform/x11/x_connection.h"

#include <glib.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/platform/windows.h"

namespace virelo {

namespace {

xcb_connection_t* connection = nullptr;
xcb_screen_t* screen = nullptr;
std::vector<XEventHandler> handlers;
void (*displayLostHandler)() = nullptr;

struct XSource {
  GSource source;
  GPollFD poll;
  xcb_connection_t* connection;
  XEventHandler deliver;
  // An event xcb read while waiting for a reply sits in its queue, not on the socket; prepare
  // takes it out so the loop still wakes for it.
  xcb_generic_event_t* stashed;
};

void Deliver(XSource* x, xcb_generic_event_t* event) {
  x->deliver(event);
  std::free(event);
}

gboolean Prepare(GSource* source, gint* timeout) {
  auto* x = reinterpret_cast<XSource*>(source);
  *timeout = -1;
  if (x->stashed == nullptr) x->stashed = xcb_poll_for_queued_event(x->connection);
  return x->stashed != nullptr;
}

gboolean Check(GSource* source) {
  const auto* x = reinterpret_cast<XSource*>(source);
  return x->stashed != nullptr || (x->poll.revents & G_IO_IN) != 0;
}

gboolean Dispatch(GSource* source, GSourceFunc, gpointer) {
  auto* x = reinterpret_cast<XSource*>(source);
  if (xcb_generic_event_t* event = x->stashed) {
    x->stashed = nullptr;
    Deliver(x, event);
  }
  while (xcb_generic_event_t* event = xcb_poll_for_event(x->connection)) Deliver(x, event);
  if (!xcb_connection_has_error(x->connection)) return G_SOURCE_CONTINUE;
  // A lost server leaves the socket readable for ever; stop watching it.
  if (void (*lost)() = std::exchange(displayLostHandler, nullptr)) lost();
  return G_SOURCE_REMOVE;
}

void Finalize(GSource* source) { std::free(reinterpret_cast<XSource*>(source)->stashed); }

GSourceFuncs sourceFuncs = {Prepare, Check, Dispatch, Finalize, nullptr, nullptr};

void DeliverToHandlers(const xcb_generic_event_t* event) {
  for (XEventHandler handler : handlers) handler(event);
}

}  // namespace

bool OpenEngineDisplay() {
  if (connection != nullptr) return true;
  int screenNumber = 0;
  xcb_connection_t* opened = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(opened)) {
    xcb_disconnect(opened);
    return false;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(opened));
  for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
  if (it.rem == 0) {
    xcb_disconnect(opened);
    return false;
  }
  connection = opened;
  screen = it.data;
  WatchConnection(connection, DeliverToHandlers);
  return true;
}

void WatchConnection(xcb_connection_t* watched, XEventHandler deliver) {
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
  g_source_unref(source);
  g_main_context_unref(context);
}

void OnEngineDisplayLost(void (*handler)()) { displayLostHandler = handler; }

xcb_connection_t* EngineConnection() { return connection; }
xcb_screen_t* EngineScreen() { return screen; }
xcb_window_t EngineRoot() { return screen ? screen->root : xcb_window_t{XCB_WINDOW_NONE}; }

void AddXEventHandler(XEventHandler handler) { handlers.push_back(handler); }

void WaitForServer(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

xcb_atom_t InternAtom(const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
  if (reply == nullptr) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

}  // namespace virelo
