#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace virelo {

// A program of ours run beside the engine and spoken to over a private two-way byte channel
// (its descriptor 3; its standard streams are silenced). It is killed when the thread that
// started it ends, and ended when this object goes.
class HelperProcess {
 public:
  HelperProcess() = default;
  ~HelperProcess() { End(0); }
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  // False when the program cannot be started.
  bool Start(const std::u16string& program);
  bool Running() const { return pid_ > 0; }

  using Deadline = std::chrono::steady_clock::time_point;
  static constexpr Deadline kNoDeadline = Deadline::max();

  enum class Transfer { Complete, Gone, Stopped, TimedOut };
  // Both parts, one after the other. Gone ends the helper; so does Stopped, when stop became true
  // while the helper was not taking the bytes (it is checked every 100 ms), and TimedOut, when
  // the deadline passed first.
  Transfer Send(std::string_view head, std::string_view body, const std::atomic<bool>& stop,
                Deadline deadline = kNoDeadline);
  // Exactly size bytes, on the same terms.
  Transfer Receive(char* buffer, size_t size, const std::atomic<bool>& stop, Deadline deadline = kNoDeadline);
  // What the helper has sent, at most size bytes, waiting at most timeoutMs for the first: 0 when
  // nothing came in time, -1 when the helper is gone (which ends it).
  long ReceiveSome(char* buffer, size_t size, int timeoutMs);
  // Closes the channel, which asks the helper to end, waits at most waitMs for it, then kills it.
  void End(int waitMs);

 private:
  int pid_ = -1;
  int channel_ = -1;
};

}  // namespace virelo
