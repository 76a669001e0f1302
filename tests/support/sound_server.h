#pragma once

#include <sys/types.h>

#include <string>

namespace virelo::test {

// A private PulseAudio daemon (own HOME and XDG_RUNTIME_DIR under folder) with a 16 kHz mono
// null sink "virelo_speaker" and a source "virelo_microphone" remapped from its monitor, so that
// what is played into the sink is captured bit-exactly. Stopped by its pid when this object goes.
class SoundServer {
 public:
  enum class DefaultSource { Microphone, SpeakerMonitor };
  // Throws std::runtime_error when the daemon does not come up. Its output is discarded unless
  // VIRELO_SOUND_VERBOSE is set.
  explicit SoundServer(const std::string& folder, DefaultSource source = DefaultSource::Microphone);
  ~SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  // The address clients use, as PULSE_SERVER takes it.
  static std::string AddressIn(const std::string& folder);
  const std::string& address() const { return address_; }

  // Runs a pactl command (for example "set-default-source virelo_microphone"); true on success.
  bool Control(const std::string& arguments) const;
  // What a pactl command printed.
  std::string Query(const std::string& arguments) const;
  // Plays raw 16 kHz mono s16le samples into the sink and returns when they have been played.
  bool Play(const std::string& rawFile) const;
  // Freezes and thaws the daemon, a server that stops delivering.
  void Pause();
  void Resume();

 private:
  void Stop();

  pid_t pid_ = -1;
  std::string address_;
};

}  // namespace virelo::test
