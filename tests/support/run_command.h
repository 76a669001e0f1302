#pragma once

#include <string>

namespace virelo::test {

struct CommandRun {
  int exitCode;  // -1 when the command did not exit normally
  std::string output;
};

// Runs a shell command line and collects what it writes to standard output.
CommandRun RunCommand(const std::string& command);
// The same while the calling thread's event loop runs, for commands that talk to an engine in
// this process.
CommandRun RunCommandPumping(const std::string& command);

}  // namespace virelo::test
