#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace virelo {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
// A reply, error or event from xcb, freed when the holder goes.
template <typename T>
using XReply = std::unique_ptr<T, FreeReply>;

// Takes over what an xcb call returned: HoldReply(xcb_..._reply(c, cookie, nullptr)).
template <typename T>
XReply<T> HoldReply(T* reply) {
  return XReply<T>(reply);
}

struct Disconnect {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using XConnection = std::unique_ptr<xcb_connection_t, Disconnect>;

// A working connection to display ($DISPLAY when null), or none; screen receives the number of
// the display's default screen.
inline XConnection ConnectToDisplay(const char* display = nullptr, int* screen = nullptr) {
  XConnection connection(xcb_connect(display, screen));
  if (xcb_connection_has_error(connection.get()) != 0) connection.reset();
  return connection;
}

}  // namespace virelo
