/*
 * Leads from a file's path to active wheels in two ways. ActivateWheelsFile returns once the
 * wheels are taken or refused, while StartHandedOverFileLoad returns early and answers its request
 * later. Both read with ReadWheelsFileAt and finish with TakeLoadedWheelsFile on the engine's
 * thread.
 */
#include "engine/core/wheels_file_loading.h"

#include <cstdint>
#include <utility>

#include "engine/core/active_wheels_file.h"
#include "engine/core/engine_control.h"
#include "engine/core/engine_state.h"
#include "engine/core/engine_thread.h"
#include "engine/core/warning.h"
#include "engine/platform/detached_thread.h"
#include "engine/platform/request_socket.h"

namespace virelo {

namespace {

// GUI thread only: one handed-over file at a time, and the request waiting for it.
bool reading = false;
uint64_t waitingRequest = 0;

}  // namespace

LoadedWheelsFile ReadWheelsFileAt(const std::u16string& path) {
  LoadedWheelsFile loaded;
  loaded.path = path;
  loaded.result = LoadWheelsFile(path, loaded.wheels);
  return loaded;
}

bool TakeLoadedWheelsFile(LoadedWheelsFile& loaded) {
  if (loaded.result == WheelsFileResult::TooManyWheels) ShowWarningSoon(u"Virelo", TooManyWheelsText(loaded.path));
  // The path is kept only after the wheels were accepted, so a refused file never becomes the
  // active one.
  if (!TakeWheels(std::move(loaded.wheels))) return false;
  KeepActiveWheelsFile(loaded.path);
  return true;
}

bool ActivateWheelsFile(const std::u16string& path) {
  LoadedWheelsFile loaded = ReadWheelsFileAt(path);
  if (OnEngineThread()) return TakeLoadedWheelsFile(loaded);
  return AskEngineThread([&loaded] { return !Engine().engineStopped && TakeLoadedWheelsFile(loaded); });
}

bool StartHandedOverFileLoad(const std::u16string& path) {
  if (reading) return false;
  // Its work runs on this thread, so never before the answer is deferred below.
  const bool started = StartDetachedThread(
      [path] {
        // The capture's initialiser reads the file here, on the detached thread; only the lambda's
        // body runs on the engine's thread.
        RunOnEngineThread([loaded = ReadWheelsFileAt(path)]() mutable {
          reading = false;
          const uint64_t request = std::exchange(waitingRequest, 0);
          if (Engine().engineStopped) return;
          AnswerDeferredRequest(request, TakeLoadedWheelsFile(loaded) ? "1" : "0");
        });
      },
      kFileReaderStackBytes);
  if (!started) return false;
  // Set only once the thread exists: after a failed start the next file can still be tried.
  reading = true;
  waitingRequest = DeferRequestAnswer();
  return true;
}

}  // namespace virelo
