#include <pulse/pulseaudio.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>

#include "engine/platform/microphone.h"

namespace virelo {

namespace {

using Clock = std::chrono::steady_clock;

// Opening gives up on a server that does not answer within this time.
constexpr auto kOpenLimit = std::chrono::milliseconds(2000);
constexpr auto kSilenceLimit = std::chrono::milliseconds(2000);
constexpr int kStopCheckMs = 100;

class PulseMicrophone final : public Microphone {
 public:
  ~PulseMicrophone() override {
    if (stream_ != nullptr) {
      pa_stream_set_read_callback(stream_, nullptr, nullptr);
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
    }
    if (context_ != nullptr) {
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    if (loop_ != nullptr) pa_mainloop_free(loop_);
  }

  bool Open(const std::atomic<bool>& stop) {
    loop_ = pa_mainloop_new();
    if (loop_ == nullptr) return false;
    context_ = pa_context_new(pa_mainloop_get_api(loop_), "Virelo");
    // Never start a sound server of our own: no server means no microphone.
    if (context_ == nullptr || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    const auto deadline = Clock::now() + kOpenLimit;
    if (!RunUntil([&] { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) || pa_context_get_state(context_) == PA_CONTEXT_READY; },
                  deadline, stop) ||
        pa_context_get_state(context_) != PA_CONTEXT_READY) {
      return false;
    }
    const std::string source = DefaultSource(deadline, stop);
    if (source.empty()) return false;

    const pa_sample_spec format{PA_SAMPLE_S16LE, 16000, 1};
    stream_ = pa_stream_new(context_, "Virelo microphone", &format, nullptr);
    if (stream_ == nullptr) return false;
    pa_stream_set_read_callback(stream_, [](pa_stream*, size_t, void* self) { static_cast<PulseMicrophone*>(self)->ReadAudio(); }, this);
    // 100 ms fragments, so that each block arrives when it is full rather than in bursts. A
    // stream that loses its device ends instead of moving to another, perhaps an output's monitor.
    pa_buffer_attr buffering;
    std::memset(&buffering, 0xff, sizeof buffering);
    buffering.fragsize = kBlockBytes;
    if (pa_stream_connect_record(stream_, source.c_str(), &buffering,
                                 static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE)) < 0) {
      return false;
    }
    auto streamState = [&] { return pa_stream_get_state(stream_); };
    if (!RunUntil([&] { return streamState() != PA_STREAM_CREATING && streamState() != PA_STREAM_UNCONNECTED; }, deadline, stop) ||
        streamState() != PA_STREAM_READY) {
      return false;
    }
    return true;
  }

  Wait WaitForBlock(int timeoutMs) override {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!blocks_[nextOut_].done) {
      if (Broken() || silentFor_ >= kSilenceLimit) return Wait::Lost;
      const auto now = Clock::now();
      if (now >= deadline) return Wait::TimedOut;
      // Only time spent waiting counts as silence: audio that queued up while the caller was busy
      // is still there to be read.
      audioArrived_ = false;
      if (!Iterate(std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count())) return Wait::Lost;
      if (!audioArrived_) silentFor_ += Clock::now() - now;
    }
    return Wait::BlockReady;
  }

  std::span<const uint8_t> TakeBlock() override {
    if (handedOut_ >= 0) {
      blocks_[handedOut_].done = false;
      blocks_[handedOut_].recorded = 0;
      handedOut_ = -1;
    }
    Block& block = blocks_[nextOut_];
    if (!block.done) return {};
    handedOut_ = nextOut_;
    nextOut_ = (nextOut_ + 1) % kBlocks;
    return std::span<const uint8_t>(block.bytes.data(), block.recorded);
  }

 private:
  struct Block {
    std::array<uint8_t, kBlockBytes> bytes;
    size_t recorded = 0;
    bool done = false;
  };

  bool Broken() const {
    return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) || pa_stream_get_state(stream_) != PA_STREAM_READY;
  }

  // One turn of the sound server's loop, waiting at most timeoutUs for something to do.
  bool Iterate(long long timeoutUs) {
    return pa_mainloop_prepare(loop_, static_cast<int>(timeoutUs)) >= 0 && pa_mainloop_poll(loop_) >= 0 &&
           pa_mainloop_dispatch(loop_) >= 0;
  }

  // Turns the loop until done() holds; false when the time ran out, the loop failed or stop was
  // raised (checked every 100 ms).
  bool RunUntil(const std::function<bool()>& done, Clock::time_point deadline, const std::atomic<bool>& stop) {
    while (!done()) {
      const auto left = deadline - Clock::now();
      if (stop.load() || left <= Clock::duration::zero()) return false;
      const auto step = std::min<Clock::duration>(left, std::chrono::milliseconds(kStopCheckMs));
      if (!Iterate(std::chrono::duration_cast<std::chrono::microseconds>(step).count())) return false;
    }
    return true;
  }

  // The name of the default source when it is a real input; empty otherwise.
  std::string DefaultSource(Clock::time_point deadline, const std::atomic<bool>& stop) {
    struct Query {
      std::string name;
      bool answered = false;
      bool monitor = true;
    } query;
    auto await = [&](pa_operation* operation) {
      if (operation == nullptr) return false;
      const bool done = RunUntil([&] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; }, deadline, stop);
      if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) pa_operation_cancel(operation);
      pa_operation_unref(operation);
      return done && query.answered;
    };
    if (!await(pa_context_get_server_info(
            context_,
            [](pa_context*, const pa_server_info* info, void* data) {
              auto* q = static_cast<Query*>(data);
              q->answered = true;
              if (info != nullptr && info->default_source_name != nullptr) q->name = info->default_source_name;
            },
            &query)) ||
        query.name.empty()) {
      return {};
    }
    query.answered = false;
    if (!await(pa_context_get_source_info_by_name(
            context_, query.name.c_str(),
            [](pa_context*, const pa_source_info* info, int eol, void* data) {
              auto* q = static_cast<Query*>(data);
              if (eol != 0) return;
              q->answered = true;
              q->monitor = info->monitor_of_sink != PA_INVALID_INDEX;
            },
            &query)) ||
        query.monitor) {
      return {};
    }
    return query.name;
  }

  void ReadAudio() {
    const void* data = nullptr;
    size_t size = 0;
    while (pa_stream_readable_size(stream_) > 0 && pa_stream_peek(stream_, &data, &size) == 0 && size > 0) {
      audioArrived_ = true;
      silentFor_ = Clock::duration::zero();
      // A hole (no data) in the stream is passed over.
      if (data != nullptr) Record(static_cast<const uint8_t*>(data), size);
      pa_stream_drop(stream_);
    }
  }

  void Record(const uint8_t* bytes, size_t size) {
    while (size > 0) {
      Block& block = blocks_[filling_];
      if (block.done) return;  // all four are waiting to be taken
      const size_t part = std::min(size, kBlockBytes - block.recorded);
      std::memcpy(block.bytes.data() + block.recorded, bytes, part);
      block.recorded += part;
      bytes += part;
      size -= part;
      if (block.recorded == kBlockBytes) {
        block.done = true;
        filling_ = (filling_ + 1) % kBlocks;
      }
    }
  }

  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  std::array<Block, kBlocks> blocks_;
  int filling_ = 0;
  int nextOut_ = 0;
  int handedOut_ = -1;
  bool audioArrived_ = false;
  Clock::duration silentFor_{};
};

}  // namespace

std::unique_ptr<Microphone> OpenDefaultMicrophone(const std::atomic<bool>& stop) {
  auto microphone = std::make_unique<PulseMicrophone>();
  if (!microphone->Open(stop)) return nullptr;
  return microphone;
}

}  // namespace virelo
