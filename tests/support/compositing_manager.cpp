/*
 * Runs xcompmgr for a test and reads back what the screen shows. The constructor finds the
 * selection's atom, starts the program and waits until the selection has an owner; Stop ends the
 * program and waits until it has none. Both waits ask through watcher_, a connection of the
 * object's own, while the pixel functions use the caller's.
 */
#include "tests/support/compositing_manager.h"

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "tests/support/server_process.h"

namespace virelo::test {

CompositingManager::CompositingManager(const std::string& display) : watcher_(ConnectToDisplay(display.c_str())) {
  if (!watcher_) throw std::runtime_error("cannot connect to " + display);
  const char* name = "_NET_WM_CM_S0";
  xcb_connection_t* c = watcher_.get();
  const auto atom = HoldReply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr));
  if (!atom) throw std::runtime_error("cannot name the compositing manager's selection");
  selection_ = atom->atom;
  ServerLaunch launch;
  launch.args = {"xcompmgr", "-d", display};
  pid_ = StartServerProcess(std::move(launch));
  if (pid_ < 0) throw std::runtime_error("cannot start xcompmgr");
  if (!WaitForSelection(true)) {
    // No destructor runs for an object whose constructor throws, so the process has to be stopped
    // here.
    Stop();
    throw std::runtime_error("xcompmgr did not take the compositing manager's selection");
  }
}

CompositingManager::~CompositingManager() { Stop(); }

void CompositingManager::Stop() {
  // A negative pid means nothing is running, so the destructor may follow an explicit Stop.
  if (pid_ < 0) return;
  StopServerProcess(pid_, std::chrono::seconds(5));
  pid_ = -1;
  // The server lets the selection go once it has seen the client leave.
  WaitForSelection(false);
}

// A failed query also counts as not owned.
bool CompositingManager::SelectionOwned() {
  xcb_connection_t* c = watcher_.get();
  const auto owner = HoldReply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection_), nullptr));
  return owner && owner->owner != XCB_WINDOW_NONE;
}

// Asks again every 5 ms for up to 10 s. The constructor treats false as a failure, while Stop goes
// on regardless.
bool CompositingManager::WaitForSelection(bool owned) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (SelectionOwned() != owned) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::vector<uint32_t> ScreenPixels(xcb_connection_t* c, int x, int y, int width, int height) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const auto image = HoldReply(xcb_get_image_reply(
      c,
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(x), static_cast<int16_t>(y),
                    static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u),
      nullptr));
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Four bytes a pixel are expected, so a 10 by 10 rectangle needs 400; a shorter reply gives an
  // empty result.
  if (!image || static_cast<size_t>(xcb_get_image_data_length(image.get())) < count * 4) return {};
  std::vector<uint32_t> pixels(count);
  std::memcpy(pixels.data(), xcb_get_image_data(image.get()), count * 4);
  // Clearing the top byte turns 0xFF112233 into 0x00112233, so no pixel read can equal the
  // 0xFFFFFFFF that ScreenPixel returns on failure.
  for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
  return pixels;
}

uint32_t ScreenPixel(xcb_connection_t* c, int x, int y) {
  const std::vector<uint32_t> pixels = ScreenPixels(c, x, y, 1, 1);
  return pixels.empty() ? 0xFFFFFFFFu : pixels[0];
}

}  // namespace virelo::test
