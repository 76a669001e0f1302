#pragma once

#include <xcb/xcb.h>

namespace virelo {

// The engine's connection, or null before OpenEngineDisplay or without a display.
xcb_connection_t* EngineConnection();
xcb_screen_t* EngineScreen();
xcb_window_t EngineRoot();

// Handlers see every event the connection receives, in registration order.
using XEventHandler = void (*)(const xcb_generic_event_t* event);
void AddXEventHandler(XEventHandler handler);
// Dispatches a connection's events on the calling thread's event loop, as the engine's own are.
void WatchConnection(xcb_connection_t* connection, XEventHandler deliver);

xcb_atom_t InternAtom(const char* name);

// Returns once the server has handled every request sent on the connection so far.
void WaitForServer(xcb_connection_t* connection);

}  // namespace virelo
