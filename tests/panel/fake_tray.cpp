/*
 * Claims the tray selection for a 1x1 window that is never mapped, over an X connection of its
 * own. Closing that connection in the destructor destroys the window, and the server then leaves
 * the selection without an owner.
 */
#include "tests/panel/fake_tray.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace virelo::test {

FakeTray::FakeTray(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {
  if (xcb_connection_has_error(connection_)) throw std::runtime_error("cannot connect to " + display);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  const xcb_window_t window = xcb_generate_id(connection_);
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  const char* name = "_NET_SYSTEM_TRAY_S0";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
  if (atom == nullptr) throw std::runtime_error("cannot intern the tray selection");
  xcb_set_selection_owner(connection_, window, atom->atom, XCB_CURRENT_TIME);
  std::free(atom);
  // xcb keeps requests in a buffer, and nothing later on this connection would send the claim.
  xcb_flush(connection_);
}

FakeTray::~FakeTray() { xcb_disconnect(connection_); }

}  // namespace virelo::test
