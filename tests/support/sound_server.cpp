/*
 * Runs a private sound daemon for a test and drives it with command-line clients. The constructor
 * writes a start script, launches the daemon and polls until it answers, so a finished object has
 * had a reachable server. Control, Query and Play each start a client aimed at the same socket
 * address, while Pause, Resume and Stop signal the daemon's pid, which is -1 once nothing is left
 * to stop.
 */
#include "tests/support/sound_server.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_command.h"
#include "tests/support/server_process.h"

namespace virelo::test {

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(10);

// A variable that is set but empty counts as unset.
bool Verbose() {
  const char* value = std::getenv("VIRELO_SOUND_VERBOSE");
  return value != nullptr && *value != '\0';
}

// For the shell: the text must contain no single quote, which would end the quoting early.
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

  ServerLaunch launch;
  // Staying in the foreground keeps pid_ the daemon's own; with -n only the script's modules load,
  // and the idle time of -1 keeps it running without clients.
  launch.args = {"pulseaudio", "-n", "-F", script, "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes"};
  // A non-empty list replaces the inherited environment whole, so sound settings in the test's own
  // variables do not reach the daemon.
  launch.environment = {"HOME=" + home, "XDG_RUNTIME_DIR=" + runtime, "PATH=/usr/bin:/bin"};
  launch.verbose = Verbose();
  pid_ = StartServerProcess(std::move(launch));
  if (pid_ < 0) throw std::runtime_error("cannot start pulseaudio");
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (!Control("info")) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("pulseaudio ended at start (set VIRELO_SOUND_VERBOSE=1 to see why)");
    }
    if (std::chrono::steady_clock::now() > deadline) {
      // The destructor does not run when the constructor throws, so the daemon is stopped here.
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
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

void SoundServer::Resume() {
  if (pid_ > 0) kill(pid_, SIGCONT);
}

void SoundServer::Stop() {
  if (pid_ <= 0) return;
  // This also ends a paused daemon, since StopServerProcess continues it before asking.
  StopServerProcess(pid_, std::chrono::seconds(5));
  pid_ = -1;
}

}  // namespace virelo::test
