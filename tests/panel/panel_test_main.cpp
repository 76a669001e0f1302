#include "tests/panel/panel_test_main.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <stdexcept>

namespace virelo::test {

namespace {

PanelTestEnvironment* current = nullptr;

std::string PrivateFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0) throw std::runtime_error("cannot create " + path);
  return path;
}

}  // namespace

PanelTestEnvironment::PanelTestEnvironment() {
  setenv("XDG_CONFIG_HOME", PrivateFolder(home_.path() + "/config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", PrivateFolder(home_.path() + "/runtime").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  // No session bus: no notification area or accessibility bus of the person's desktop, and the
  // update feeds on 127.0.0.1 are reached directly, never through a proxy. Nor the person's
  // session type: a Wayland note would come up where no test expects it.
  for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_SESSION_TYPE", "http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY",
                           "HTTPS_PROXY", "ALL_PROXY"}) {
    unsetenv(name);
  }
}

PanelTestEnvironment& TestEnvironment() { return *current; }

void SetTestEnvironment(PanelTestEnvironment* environment) { current = environment; }

bool ListsFunctionsOnly(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-functions") == 0) return true;
  }
  return false;
}

}  // namespace virelo::test
