#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/scoped_environment.h"

namespace virelo::test {

// A private X server on a display it picks itself, with one 1920x1080x24 screen, stopped by its
// pid when this object goes. Its output is discarded unless VIRELO_XVFB_VERBOSE is set.
class XvfbServer {
 public:
  // Extra arguments follow the standard ones, so {"-screen", "0", "800x600x24"} replaces the
  // screen. Throws std::runtime_error when the server does not come up.
  explicit XvfbServer(const std::vector<std::string>& extraArgs = {});
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  const std::string& display() const { return display_; }  // e.g. ":5"
  pid_t pid() const { return pid_; }

 protected:
  // Another X server program on the same terms: its arguments before and after -displayfd.
  XvfbServer(const std::vector<std::string>& before, const std::vector<std::string>& after);

 private:
  void Launch(const std::vector<std::string>& before, const std::vector<std::string>& after);
  [[noreturn]] void Fail(const std::string& why);
  void Stop();

  pid_t pid_ = -1;
  // A forked child (a death test) inherits this object but must leave the server alone.
  pid_t owner_ = -1;
  std::string display_;
};

// One server for the whole test program, started on first use and stopped at exit.
XvfbServer& SharedXvfb();

// Points DISPLAY somewhere while it lives, then restores the previous value or its absence.
class ScopedDisplay : public ScopedEnvironment {
 public:
  explicit ScopedDisplay(const std::string& display) : ScopedEnvironment("DISPLAY", display) {}
  explicit ScopedDisplay(const XvfbServer& server) : ScopedDisplay(server.display()) {}
};

}  // namespace virelo::test
