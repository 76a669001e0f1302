/*
 * Starts Xorg with a generated configuration and feeds its test pointers through the sockets of
 * the inputtest driver. A pointer's name ties the parts together: it is the device identifier, the
 * stem of the socket file and the key for switching the device on or off. A client connects to
 * that socket, exchanges versions, and then writes fixed-size messages. Motion and button messages
 * are not answered here, so a test has to sync before it looks at their effect.
 */
#include "tests/support/xorg_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <xorg/xf86-input-inputtest-protocol.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace virelo::test {

namespace {

// Limits the whole connection attempt, but when receiving it applies anew to each wait for more
// bytes.
constexpr std::chrono::seconds kSocketTimeout{5};

}  // namespace

// The configuration is written while the base class arguments are evaluated, hence by a static
// method that needs only the folder. On destruction the server is stopped before the folder member
// is destroyed.
XorgServer::XorgServer(const std::vector<TestPointer>& pointers)
    : XvfbServer({"Xorg", "-config", WriteConfiguration(folder, pointers), "-configdir", folder.path() + "/none",
                  "-noreset", "-nolisten", "tcp"},
                 {"-logfile", folder.path() + "/Xorg.log", "-novtswitch", "-sharevts"}) {}

std::string XorgServer::WriteConfiguration(const TempFolder& folder, const std::vector<TestPointer>& pointers) {
  // An empty folder for -configdir, so that no configuration snippets are picked up from there.
  mkdir((folder.path() + "/none").c_str(), 0700);
  const std::string path = folder.path() + "/xorg.conf";
  std::ofstream config(path);
  // Only the devices named here, none found by the system.
  config << "Section \"ServerFlags\"\n  Option \"AutoAddDevices\" \"false\"\n  Option \"AutoAddGPU\" \"false\"\n"
            "  Option \"DontVTSwitch\" \"true\"\nEndSection\n"
            "Section \"Device\"\n  Identifier \"card\"\n  Driver \"dummy\"\n  VideoRam 16384\nEndSection\n"
            "Section \"Monitor\"\n  Identifier \"monitor\"\n  HorizSync 5.0 - 1000.0\n  VertRefresh 5.0 - 200.0\n"
            "EndSection\n"
            "Section \"Screen\"\n  Identifier \"screen\"\n  Device \"card\"\n  Monitor \"monitor\"\n"
            "  DefaultDepth 24\n  SubSection \"Display\"\n    Depth 24\n    Virtual 1920 1080\n  EndSubSection\n"
            "EndSection\n";
  // The socket path must stay equal to what SocketOf returns. Names go unescaped into the
  // configuration and the path, so they must be unique and free of quotes and slashes.
  for (const TestPointer& pointer : pointers) {
    config << "Section \"InputDevice\"\n  Identifier \"" << pointer.name << "\"\n  Driver \"inputtest\"\n"
           << "  Option \"SocketPath\" \"" << folder.path() << "/" << pointer.name << ".socket\"\n"
           << "  Option \"DeviceType\" \"" << (pointer.absolute ? "PointerAbsolute" : "Pointer") << "\"\n"
           << "EndSection\n";
  }
  config << "Section \"ServerLayout\"\n  Identifier \"layout\"\n  Screen \"screen\"\n";
  // With automatic adding switched off, the layout has to name each pointer for the server to use
  // it.
  for (const TestPointer& pointer : pointers) config << "  InputDevice \"" << pointer.name << "\"\n";
  config << "EndSection\n";
  // Flushing here reveals a failed open or write before the server is started with the file.
  if (!config.flush()) throw std::runtime_error("cannot write " + path);
  return path;
}

bool XorgServer::SetPointerEnabled(const std::string& pointer, bool enabled) {
  Display* connection = XOpenDisplay(display().c_str());
  if (connection == nullptr) return false;
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(connection, XIAllDevices, &count);
  bool found = false;
  for (int i = 0; i < count; ++i) {
    if (pointer != devices[i].name) continue;
    unsigned char value = enabled ? 1 : 0;
    // The property is a single 8-bit integer, 1 for on and 0 for off. The loop goes on after a
    // match, so further devices of the same name are switched as well.
    XIChangeProperty(connection, devices[i].deviceid, XInternAtom(connection, "Device Enabled", False), XA_INTEGER, 8,
                     PropModeReplace, &value, 1);
    found = true;
  }
  XIFreeDeviceInfo(devices);
  // Waits until the server has processed the property change, so that the caller does not run
  // ahead of it.
  XSync(connection, False);
  XCloseDisplay(connection);
  return found;
}

InputTestPointer::InputTestPointer(const XorgServer& server, const std::string& pointer) {
  const std::string path = server.SocketOf(pointer);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The terminating null must fit too: with a 108-byte sun_path, the longest accepted path has 107
  // characters.
  if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // The driver listens once the device is switched on.
  const auto deadline = std::chrono::steady_clock::now() + kSocketTimeout;
  // Each attempt uses a new socket, since one whose connect failed cannot be relied on for another
  // try. The deadline is checked after an attempt, so at least one is made.
  for (;;) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) break;
    // Closed before the deadline check, because a constructor that throws does not run the
    // destructor.
    close(fd_);
    fd_ = -1;
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("cannot connect to " + path);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  xf86ITEventClientVersion version{};
  version.header.length = sizeof version;
  version.header.type = XF86IT_EVENT_CLIENT_VERSION;
  version.major = XF86IT_PROTOCOL_VERSION_MAJOR;
  version.minor = XF86IT_PROTOCOL_VERSION_MINOR;
  // The client announces its version first, and the driver's answer must be read here so that Sync
  // later finds only its own response.
  Send(&version, sizeof version);
  xf86ITResponseServerVersion answer{};
  Receive(&answer, sizeof answer);
  if (answer.header.type != XF86IT_RESPONSE_SERVER_VERSION) throw std::runtime_error("no version from the driver");
}

InputTestPointer::~InputTestPointer() {
  if (fd_ >= 0) close(fd_);
}

void InputTestPointer::Move(double x, double y, bool absolute) {
  xf86ITEventMotion motion{};
  motion.header.length = sizeof motion;
  motion.header.type = XF86IT_EVENT_MOTION;
  motion.is_absolute = absolute ? 1 : 0;
  // Bits 0 and 1 mark the first two valuators as present; a valuator without its bit would be
  // ignored.
  motion.valuators.mask[0] = 0x3;
  motion.valuators.valuators[0] = x;
  motion.valuators.valuators[1] = y;
  Send(&motion, sizeof motion);
}

void InputTestPointer::Button(int button, bool press) {
  xf86ITEventButton event{};
  event.header.length = sizeof event;
  event.header.type = XF86IT_EVENT_BUTTON;
  event.button = button;
  event.is_press = press ? 1 : 0;
  Send(&event, sizeof event);
}

void InputTestPointer::Sync() {
  xf86ITEventWaitForSync sync{};
  sync.header.length = sizeof sync;
  sync.header.type = XF86IT_EVENT_WAIT_FOR_SYNC;
  Send(&sync, sizeof sync);
  // Blocks until the driver answers; any other message type at this point is treated as an error.
  xf86ITResponseSyncFinished done{};
  Receive(&done, sizeof done);
  if (done.header.type != XF86IT_RESPONSE_SYNC_FINISHED) throw std::runtime_error("no sync from the driver");
}

void InputTestPointer::Send(const void* event, size_t size) {
  const auto* bytes = static_cast<const char*>(event);
  while (size > 0) {
    // A stream socket may take only part of a message. If 10 of 24 bytes are written, the loop
    // goes on with the remaining 14.
    const ssize_t written = write(fd_, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw std::runtime_error(std::string("write to the driver: ") + std::strerror(errno));
    bytes += written;
    size -= static_cast<size_t>(written);
  }
}

void InputTestPointer::Receive(void* response, size_t size) {
  auto* bytes = static_cast<char*>(response);
  while (size > 0) {
    pollfd ready{fd_, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(kSocketTimeout).count())) <= 0) {
      throw std::runtime_error("no answer from the driver");
    }
    const ssize_t count = read(fd_, bytes, size);
    if (count < 0 && errno == EINTR) continue;
    // A count of zero means the other end closed the connection, so the rest of the response will
    // not come.
    if (count <= 0) throw std::runtime_error("the driver closed its socket");
    bytes += count;
    size -= static_cast<size_t>(count);
  }
}

}  // namespace virelo::test
