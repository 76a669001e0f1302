/*
 * Runs a copy of the engine from a folder of its own and talks to it through virelo-send. The
 * constructor puts the programs, the test's files and the runtime folder in place before it spawns
 * the engine, then repeats a status command until one succeeds, so a constructed object has an
 * engine that answers.
 */
#include "tests/support/engine_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "tests/support/files.h"

extern char** environ;

namespace virelo::test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

}  // namespace

// The arguments are joined on unquoted, which lets the constructor pass redirections along with
// status.
std::string SendCommand(const std::string& arguments) {
  return std::string(VIRELO_PROGRAM_FOLDER) + "/virelo-send " + arguments;
}

EngineProcess::EngineProcess(const std::map<std::string, std::string>& files) {
  for (const char* file : {"virelo-engine", "libvirelo-engine.so", "virelo-gaze-host", "virelo-voice-host"}) {
    fs::copy_file(fs::path(VIRELO_PROGRAM_FOLDER) / file, fs::path(folder()) / file);
  }
  for (const auto& [name, bytes] : files) WriteFile(folder() + "/" + name, bytes);
  mkdir(runtimeFolder().c_str(), 0700);
  // This changes the test process's own environment, which posix_spawn hands on through environ.
  setenv("XDG_RUNTIME_DIR", runtimeFolder().c_str(), 1);
  const std::string program = folder() + "/virelo-engine";
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
    throw std::runtime_error("cannot start " + program);
  }
  for (int i = 0; i < 1000; ++i) {
    if (Send("status >/dev/null 2>&1").exitCode == 0) return;
    std::this_thread::sleep_for(10ms);
  }
  throw std::runtime_error("the engine did not answer within 10 s");
}

EngineProcess::~EngineProcess() {
  kill(pid_, SIGTERM);
  // 500 looks 10 ms apart give the engine about 5 s to end after SIGTERM before it is killed and
  // reaped.
  for (int i = 0; i < 500; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(10ms);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

CommandRun EngineProcess::Send(const std::string& arguments) const { return RunCommand(SendCommand(arguments)); }

}  // namespace virelo::test
