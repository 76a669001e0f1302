#pragma once

#include <cstddef>
#include <functional>

namespace virelo {

// Enough for playing steps and starting programs; many runs at once then cost little memory.
inline constexpr size_t kSmallThreadStackBytes = 256 * 1024;

// Runs body on a detached thread with a stack of about stackBytes; false when no thread could be
// made, and body is then not run.
bool StartDetachedThread(std::function<void()> body, size_t stackBytes = kSmallThreadStackBytes);

}  // namespace virelo
