// virelo-engine run from a program folder of its own, with the stand-in speech library: the
// helper that runs the library ends with the engine, however the engine ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/sound_server.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb.h"

// The spawned engine gets this process's environment through it, so the variables set in the test
// reach the engine.
extern char** environ;

namespace virelo::test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Polls every 10 ms for about ten seconds, then asks done() once more, so a condition met during
// the last sleep still counts. Since done() is also asked again after it has held, the condition
// has to stay true.
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(10ms);
  return done();
}

// Gone, or a zombie left for its new parent to collect.
bool ProcessEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  // The name in parentheses may itself hold spaces or a ')', so the search runs from the end. In
  // "12 (a) b) Z 1" the last ')' is followed by a space and then the state, which is at name_end +
  // 2.
  const size_t name_end = line.rfind(')');
  return name_end != std::string::npos && line.substr(name_end + 2, 1) == "Z";
}

// The last "process " line wins, so the result is the helper started most recently; without such a
// line it is -1, which the caller rejects.
pid_t HelperPid(const std::string& log) {
  std::istringstream lines(log);
  pid_t pid = -1;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("process ")) pid = std::stoi(line.substr(8));
  }
  return pid;
}

TEST(VoiceHelperProcess, EndsWithTheEngine) {
  XvfbServer xvfb;
  ScopedDisplay display(xvfb);
  TempFolder standin;
  TempFolder sound;
  setenv("VIRELO_STANDIN_FOLDER", standin.path().c_str(), 1);
  ScopedEnvironment noServer("PULSE_SERVER", SoundServer::AddressIn(sound.path()));

  for (const int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal == SIGTERM ? "asked to stop" : "killed");
    TempFolder folder;
    for (const char* file : {"virelo-engine", "libvirelo-engine.so", "virelo-voice-host"}) {
      fs::copy_file(fs::path(VIRELO_PROGRAM_FOLDER) / file, fs::path(folder.path()) / file);
    }
    fs::create_directory(fs::path(folder.path()) / "model");
    WriteFile(folder.path() + "/config.json", "{\"gazeEnabled\":false,\"voiceModel\":\"model\",\"voiceDllPath\":\"" +
                                                  std::string(VIRELO_STANDIN_LIBRARY) + "\"}");
    fs::remove(fs::path(standin.path()) / "calls.log");

    const std::string program = folder.path() + "/virelo-engine";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t engine = -1;
    ASSERT_EQ(posix_spawn(&engine, program.c_str(), nullptr, nullptr, argv, environ), 0);
    ASSERT_TRUE(WaitFor([&] { return ReadFile(standin.path() + "/calls.log").find("recognizer_new_grm ") != std::string::npos; }));
    const pid_t helper = HelperPid(ReadFile(standin.path() + "/calls.log"));
    ASSERT_GT(helper, 0);
    // Without this, a helper that ended by itself before the signal would pass the check further
    // down.
    EXPECT_FALSE(ProcessEnded(helper));

    ASSERT_EQ(kill(engine, signal), 0);
    int status = 0;
    // The engine is this process's child and can be reaped here. The helper is not, so its end is
    // read from /proc instead.
    ASSERT_EQ(waitpid(engine, &status, 0), engine);
    EXPECT_TRUE(WaitFor([&] { return ProcessEnded(helper); }));
    // SIGKILL cannot be handled, so only the SIGTERM round can expect exit code 0 and the log of
    // the recogniser freed before its model.
    if (signal == SIGTERM) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      const std::string log = ReadFile(standin.path() + "/calls.log");
      EXPECT_NE(log.find("recognizer_free\nmodel_free\n"), std::string::npos) << log;
    }
  }
}

}  // namespace

}  // namespace virelo::test
