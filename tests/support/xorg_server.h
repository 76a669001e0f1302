#pragma once

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/xvfb.h"

namespace virelo::test {

// A pointer device of the X server, driven by the test through the server's inputtest driver.
struct TestPointer {
  std::string name;
  bool absolute = false;  // reports where it points (a tablet, a touchscreen), not how far it moved
};

// Xorg with the dummy video driver (one 1920x1080 screen) and the given pointers, which, unlike
// Xvfb's, can report absolute motion. Its configuration, log and the pointers' sockets live in a
// folder of its own.
// The folder comes first, so that the configuration is there when the server starts.
struct XorgFolder {
  TempFolder folder;
};

class XorgServer : private XorgFolder, public XvfbServer {
 public:
  explicit XorgServer(const std::vector<TestPointer>& pointers);
  // Where the driver listens for the named pointer's events.
  std::string SocketOf(const std::string& pointer) const { return folder.path() + "/" + pointer + ".socket"; }
  // Switches a pointer on or off, as plugging it in or pulling it out does; false when there is
  // no such pointer.
  bool SetPointerEnabled(const std::string& pointer, bool enabled);

 private:
  static std::string WriteConfiguration(const TempFolder& folder, const std::vector<TestPointer>& pointers);
};

// One pointer of an XorgServer, as its driver's socket takes events.
class InputTestPointer {
 public:
  InputTestPointer(const XorgServer& server, const std::string& pointer);
  ~InputTestPointer();
  InputTestPointer(const InputTestPointer&) = delete;
  InputTestPointer& operator=(const InputTestPointer&) = delete;

  // Valuators 0 and 1: a position for an absolute pointer, a distance for a relative one.
  void Move(double x, double y, bool absolute);
  void Button(int button, bool press);
  // Returns once the server has handled every event sent so far.
  void Sync();

 private:
  void Send(const void* event, size_t size);
  void Receive(void* response, size_t size);

  int fd_ = -1;
};

}  // namespace virelo::test
