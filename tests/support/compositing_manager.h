#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/x11/x_holders.h"

namespace virelo::test {

// xcompmgr on a display, started by the test and stopped by its pid. It owns the compositing
// manager's selection of screen 0 once the constructor returns, and no longer once Stop does.
class CompositingManager {
 public:
  // Throws std::runtime_error when it does not come up.
  explicit CompositingManager(const std::string& display);
  ~CompositingManager();
  CompositingManager(const CompositingManager&) = delete;
  CompositingManager& operator=(const CompositingManager&) = delete;

  void Stop();

 private:
  bool SelectionOwned();
  bool WaitForSelection(bool owned);

  XConnection watcher_;
  xcb_atom_t selection_ = XCB_ATOM_NONE;
  pid_t pid_ = -1;
};

// The root window's pixels in a rectangle, row by row, as the desktop shows them (0x00RRGGBB);
// none when they cannot be read.
std::vector<uint32_t> ScreenPixels(xcb_connection_t* connection, int x, int y, int width, int height);
// One of them; 0xFFFFFFFF when it cannot be read.
uint32_t ScreenPixel(xcb_connection_t* connection, int x, int y);

}  // namespace virelo::test
