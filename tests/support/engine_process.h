#pragma once

#include <sys/types.h>

#include <map>
#include <string>

#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace virelo::test {

// virelo-engine run as a user runs it, from a program folder of its own holding the given files,
// on the display DISPLAY names, with its request socket in a runtime folder of its own (which
// XDG_RUNTIME_DIR names in this process while the object lives). Stopped by its pid.
class EngineProcess {
 public:
  explicit EngineProcess(const std::map<std::string, std::string>& files);
  ~EngineProcess();
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  // virelo-send with these (shell-quoted) arguments; its standard output and exit code.
  CommandRun Send(const std::string& arguments) const;
  const std::string& folder() const { return folder_.path(); }
  pid_t pid() const { return pid_; }
  std::string runtimeFolder() const { return folder_.path() + "/run"; }

 private:
  TempFolder folder_;
  pid_t pid_ = -1;
};

// The program folder's virelo-send with these arguments.
std::string SendCommand(const std::string& arguments);

}  // namespace virelo::test
