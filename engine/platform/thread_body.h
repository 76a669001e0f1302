#pragma once

#include <functional>
#include <memory>
#include <new>

namespace virelo {

// A thread's work as its one pointer argument: made before the thread starts, run and freed on it.
using ThreadBody = std::function<void()>;

inline std::unique_ptr<ThreadBody> MakeThreadBody(std::function<void()> body) {
  try {
    return std::make_unique<ThreadBody>(std::move(body));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

inline void RunThreadBody(void* argument) {
  const std::unique_ptr<ThreadBody> body(static_cast<ThreadBody*>(argument));
  (*body)();
}

}  // namespace virelo
