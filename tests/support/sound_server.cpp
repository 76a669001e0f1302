#include "tests/support/sound_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_command.h"

namespace virelo::test {

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(10);

bool Verbose() {
  const char* value = std::getenv("VIRELO_SOUND_VERBOSE");
  return value != nullptr && *value != '\0';
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

std::string SoundServer::AddressIn(const std::string& folder) { return "unix:" + folder + "/runtime/native"; }

SoundServer::SoundServer(const std::string& folder, DefaultSource source) : address_(AddressIn(folder)) {
  const std::string home = folder + "/home";
  const std::string runtime = folder + "/runtime";
  mkdir(home.c_str(), 0700);
  mkdir(runtime.c_str(), 0700);
  const std::string script = folder + "/sound-server.pa";
  WriteFile(script,
            "load-module module-native-protocol-unix socket=" + runtime + "/native auth-anonymous=1\n"
            "load-module module-null-sink sink_name=virelo_speaker rate=16000 channels=1 format=s16le norewinds=1\n"
            "load-module module-remap-source source_name=virelo_microphone master=virelo_speaker.monitor\n"
            "set-default-sink virelo_speaker\n"
            "set-default-source " +
                std::string(source == DefaultSource::Microphone ? "virelo_microphone" : "virelo_speaker.monitor") + "\n");

  std::vector<std::string> args = {"pulseaudio", "-n", "-F", script, "--daemonize=no", "--exit-idle-time=-1",
                                   "--use-pid-file=no", "--disable-shm=yes"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = {"HOME=" + home, "XDG_RUNTIME_DIR=" + runtime, "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const bool verbose = Verbose();
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    // The daemon must not outlive a test process that crashes before it can stop it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    if (!verbose) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    execve("/usr/bin/pulseaudio", argv.data(), envp.data());
    _exit(127);
  }
  if (pid_ < 0) throw std::runtime_error("cannot start pulseaudio");
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (!Control("info")) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("pulseaudio ended at start (set VIRELO_SOUND_VERBOSE=1 to see why)");
    }
    if (std::chrono::steady_clock::now() > deadline) {
      Stop();
      throw std::runtime_error("pulseaudio did not come up");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

SoundServer::~SoundServer() { Stop(); }

bool SoundServer::Control(const std::string& arguments) const {
  return RunCommand("pactl --server=" + Quoted(address_) + " " + arguments + " >/dev/null 2>&1").exitCode == 0;
}

std::string SoundServer::Query(const std::string& arguments) const {
  return RunCommand("pactl --server=" + Quoted(address_) + " " + arguments + " 2>/dev/null").output;
}

bool SoundServer::Play(const std::string& rawFile) const {
  return RunCommand("pacat --server=" + Quoted(address_) +
                    " --playback --raw --rate=16000 --channels=1 --format=s16le --device=virelo_speaker " +
                    Quoted(rawFile) + " >/dev/null 2>&1")
             .exitCode == 0;
}

void SoundServer::Pause() {
  if (pid_ > 0 && kill(pid_, SIGSTOP) == 0) paused_ = true;
}

void SoundServer::Resume() {
  if (pid_ > 0 && kill(pid_, SIGCONT) == 0) paused_ = false;
}

void SoundServer::Stop() {
  if (pid_ <= 0) return;
  if (paused_) Resume();
  kill(pid_, SIGTERM);
  for (int i = 0; i < 500; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid_, SIGKILL);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

}  // namespace virelo::test
