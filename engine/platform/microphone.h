#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

namespace virelo {

// The system's default recording device as 16 kHz mono signed 16-bit little-endian audio, in
// blocks of 3200 bytes (100 ms) handed over in capture order as they fill. Four blocks are
// recycled in place; while all four wait to be taken, newer audio is dropped.
class Microphone {
 public:
  static constexpr size_t kBlockBytes = 3200;
  static constexpr int kBlocks = 4;

  virtual ~Microphone() = default;

  enum class Wait { BlockReady, TimedOut, Lost };
  // Waits at most timeoutMs for a filled block. Lost: the capture failed or brought no audio for
  // 2 s; the device must be opened again.
  virtual Wait WaitForBlock(int timeoutMs) = 0;
  // The oldest filled block not yet taken, or an empty span. Taking a block gives the one taken
  // before back for recording.
  virtual std::span<const uint8_t> TakeBlock() = 0;
};

// Null when there is no sound server, no default source, or the default source only monitors
// an output (its sound is not the user's voice). Gives up at once when stop is raised.
std::unique_ptr<Microphone> OpenDefaultMicrophone(const std::atomic<bool>& stop);

}  // namespace virelo
