#include "engine/core/free_aside.h"

#include <memory>
#include <utility>

#include "engine/platform/detached_thread.h"
#include "engine/platform/memory.h"

namespace virelo {

void FreeAside(std::vector<Wheel> wheels, std::vector<Action> functions) {
  // Shared, so that a thread that cannot start leaves them to be freed here.
  auto discarded = std::make_shared<std::pair<std::vector<Wheel>, std::vector<Action>>>(std::move(wheels),
                                                                                        std::move(functions));
  const bool started = StartDetachedThread([discarded]() mutable {
    discarded.reset();
    ReturnFreedMemory();
  });
  if (started) return;
  discarded.reset();
  ReturnFreedMemory();
}

}  // namespace virelo
