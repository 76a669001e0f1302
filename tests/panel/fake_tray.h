#pragma once

#include <xcb/xcb.h>

#include <string>

namespace virelo::test {

// A notification area as the desktop's panel offers one: the owner of the system tray selection
// of screen 0, for as long as this object lives. Icons that dock stay unseen.
class FakeTray {
 public:
  explicit FakeTray(const std::string& display);
  ~FakeTray();
  FakeTray(const FakeTray&) = delete;
  FakeTray& operator=(const FakeTray&) = delete;

 private:
  xcb_connection_t* connection_;
};

}  // namespace virelo::test
