#include "engine/core/wheels_file_loading.h"

#include <utility>

#include "engine/core/engine_control.h"
#include "engine/core/engine_state.h"
#include "engine/core/messages.h"
#include "engine/core/warning.h"
#include "engine/platform/detached_thread.h"
#include "engine/platform/event_loop.h"
#include "engine/platform/request_socket.h"

namespace virelo {

namespace {

// The reading nests as deep as a file does; the size of an ordinary thread's stack.
constexpr size_t kReaderStackBytes = 8 * 1024 * 1024;

// GUI thread only: one file at a time, and the request waiting for it.
bool reading = false;
uint64_t waitingRequest = 0;

}  // namespace

bool StartHandedOverFileLoad(const std::u16string& path) {
  if (reading) return false;
  const bool started = StartDetachedThread(
      [path] {
        auto loaded = std::make_unique<LoadedWheelsFile>();
        loaded->path = path;
        loaded->result = LoadWheelsFile(path, loaded->wheels);
        // The hub owns it from the post on; a loop that is gone takes nothing more.
        if (PostToMain(WM_OVERLAY_WHEELS_FILE_LOADED, 0, reinterpret_cast<intptr_t>(loaded.get()))) loaded.release();
      },
      kReaderStackBytes);
  if (!started) return false;
  reading = true;
  waitingRequest = DeferRequestAnswer();
  return true;
}

void TakeHandedOverFile(std::unique_ptr<LoadedWheelsFile> loaded) {
  reading = false;
  const uint64_t request = std::exchange(waitingRequest, 0);
  if (!loaded || Engine().engineStopped) return;
  if (loaded->result == WheelsFileResult::TooManyWheels) ShowWarningSoon(u"Virelo", TooManyWheelsText(loaded->path));
  const bool taken = TakeWheels(std::move(loaded->wheels));
  AnswerDeferredRequest(request, taken ? "1" : "0");
}

}  // namespace virelo
