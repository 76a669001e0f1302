// virelo-gaze-host: runs the eye-tracker library for the engine's gaze thread, so that a crash or
// a hang inside the library ends only this process. It reads one Start request of
// engine/gaze/gaze_host_protocol.h on descriptor 3, reports on it as the session goes, and ends
// when the engine closes the channel or the session ends by itself.
#include <chrono>
#include <optional>
#include <string>

#include "engine/gaze/gaze_host_protocol.h"
#include "engine/gaze/gaze_receivers.h"
#include "engine/gaze/gaze_session.h"
#include "engine/platform/helper_channel.h"
#include "engine/platform/helper_frames.h"

namespace {

using namespace virelo;

// Nothing sent for this long: a sign of life goes out, so the engine can tell a quiet tracker
// from a hung library.
constexpr auto kAliveEvery = std::chrono::milliseconds(50);

// What goes to the engine. Points are not queued: a newer one replaces the one not yet sent, and
// a point goes out only once everything before it has.
struct Outbox {
  std::string bytes;
  std::optional<GazeUnits> point;
  std::chrono::steady_clock::time_point lastSent = std::chrono::steady_clock::now();
  bool engineGone = false;

  // Sends what the channel takes now.
  void Flush() {
    if (bytes.empty() || engineGone) return;
    const long sent = helper_channel::WriteSome(bytes);
    if (sent < 0) {
      engineGone = true;
      return;
    }
    if (sent == 0) return;
    bytes.erase(0, static_cast<size_t>(sent));
    lastSent = std::chrono::steady_clock::now();
  }
  // Statuses are few and must all arrive.
  void Report(const GazeHostEvent& event) {
    AppendGazeReport(bytes, event);
    if (!engineGone && !helper_channel::WriteAll(bytes)) engineGone = true;
    bytes.clear();
    lastSent = std::chrono::steady_clock::now();
  }
  void RoundDone() {
    if (bytes.empty() && point) {
      AppendGazeReport(bytes, {GazeReport::Point, 0, point->x, point->y});
      point.reset();
    } else if (bytes.empty() && std::chrono::steady_clock::now() - lastSent >= kAliveEvery) {
      AppendGazeReport(bytes, {GazeReport::Alive});
    }
    Flush();
  }
};

Outbox outbox;

void KeepPoint(const void* gazePoint, void*) {
  if (const std::optional<GazeUnits> point = ReadGazePoint(gazePoint)) outbox.point = point;
}

// The engine asks for the stop by closing the channel; anything else it sends is not for us.
bool StopRequested() {
  if (outbox.engineGone) return true;
  char ignored[256];
  while (true) {
    const long got = helper_channel::ReadSome(ignored, sizeof ignored);
    if (got == -2) return false;
    if (got <= 0) {
      outbox.engineGone = true;
      return true;
    }
  }
}

bool Rest(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!StopRequested()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) return true;
    const auto step = std::min<std::chrono::steady_clock::duration>(kAliveEvery, until - now);
    helper_channel::WaitReadable(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(step).count()));
    outbox.RoundDone();
  }
  return false;
}

// The engine's first frame; nothing when the channel closes or breaks before a whole Start.
std::optional<GazeLibrarySearch> ReadStart() {
  FrameReader reader(kMaxGazeRequestBytes);
  char buffer[4096];
  while (helper_channel::WaitReadable(-1) == helper_channel::Wait::Ready) {
    const long got = helper_channel::ReadSome(buffer, sizeof buffer);
    if (got == -2) continue;
    if (got <= 0 || !reader.Append(std::string_view(buffer, static_cast<size_t>(got)))) return std::nullopt;
    if (const std::optional<Frame> frame = reader.Next()) return DecodeGazeStart(*frame);
    if (reader.Broken()) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

int main() {
  const std::optional<GazeLibrarySearch> search = ReadStart();
  if (!search) return 1;
  // Points the engine has not taken yet grow stale; few may wait in the channel.
  helper_channel::KeepUnreadBytesFew();
  GazeSessionHooks hooks;
  hooks.status = [](int status) { outbox.Report({GazeReport::Status, status}); };
  hooks.libraryReady = [] { outbox.Report({GazeReport::LibraryReady}); };
  hooks.roundDone = [] { outbox.RoundDone(); };
  hooks.rest = Rest;
  hooks.stopRequested = StopRequested;
  RunGazeSession(*search, hooks, KeepPoint);
  return 0;
}
