#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/x11/x_holders.h"

namespace virelo::test {

struct WindowFacts {
  xcb_window_t id = XCB_WINDOW_NONE;
  int x = 0, y = 0, width = 0, height = 0;
  uint8_t depth = 0;
  uint16_t windowClass = 0;  // XCB_WINDOW_CLASS_INPUT_OUTPUT or _INPUT_ONLY
  bool overrideRedirect = false;
  bool mapped = false;
  std::string title;
  std::optional<bool> acceptsFocus;  // from WM_HINTS, when set
  size_t inputShapeRectangles = 0;
};

// A second X client, as another program on the same desktop sees the engine.
class XTestClient {
 public:
  explicit XTestClient(const std::string& display);
  ~XTestClient();
  XTestClient(const XTestClient&) = delete;
  XTestClient& operator=(const XTestClient&) = delete;

  xcb_connection_t* connection() const { return connection_; }
  xcb_window_t root() const { return root_; }

  // Top-level windows whose WM_CLASS class name is className.
  std::vector<WindowFacts> WindowsOfClass(const std::string& className);
  xcb_keycode_t KeycodeOf(xcb_keysym_t keysym);
  // False when the key is grabbed by another client already.
  bool GrabKey(xcb_keycode_t keycode);
  // Whether no other client holds the key; a probe that gets the grab gives it back at once.
  bool KeyIsFree(xcb_keycode_t keycode);
  void FakeKey(xcb_keycode_t keycode, bool press);
  void FakeButton(uint8_t button, bool press);
  void MovePointer(int x, int y);

  // A plain window of ours that records the button presses it receives.
  xcb_window_t CreateRecordingWindow(int x, int y, int width, int height);
  // Asks for the map notifications of every top-level window.
  void WatchMaps();
  // Reads this client's events for a while and hands each to visit.
  void ReadEvents(int milliseconds, const std::function<void(const xcb_generic_event_t*)>& visit);
  // Reads events until found accepts one; false when none came within the time.
  bool ReadEventsUntil(const std::function<bool(const xcb_generic_event_t*)>& found, int timeoutMs = 5000);
  // Every event the server has sent this client up to now.
  void ReadEventsSoFar(const std::function<void(const xcb_generic_event_t*)>& visit);
  // Returns once the server has handled what this client sent.
  void Sync() { WaitForServer(); }

 private:
  void WaitForServer();

  XConnection held_;
  xcb_connection_t* connection_;
  xcb_window_t root_;
};

// Iterates the calling thread's GLib context until done() holds or timeoutMs has passed.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Iterates the context for that long, for effects that must not happen.
void PumpFor(int milliseconds);

}  // namespace virelo::test
